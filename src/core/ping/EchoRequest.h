#pragma once

#include "ping/EchoSocket.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>

namespace vorlane {

// One ICMP echo that waits in the event loop instead of blocking it: the same echo as
// SendEcho (the same socket choice, packets and statuses, the helper as the last resort),
// with a socket notifier on the ICMP socket or the helper's process signals (on Windows the
// system's ICMP service signals an event), so that many echoes run side by side on one thread.
class EchoRequest : public QObject
{
    Q_OBJECT

public:
    explicit EchoRequest(QObject *parent = nullptr);
    ~EchoRequest() override;

    // Starts an echo to a dotted address. finished follows once, always from the event
    // loop, never from inside start. An echo that is still running is dropped.
    void start(const QString &address);
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(const vorlane::EchoReply &reply);

private:
    void timedOut();
    // Ends the echo now or, from start, once the event loop runs.
    void finishLater(const EchoReply &reply);
    void finish(const EchoReply &reply);
    enum Release
    {
        ReleaseNow,
        ReleaseLater, // from a signal of what the system's part waits on
    };
    void release(Release when);

    // The system's part (EchoRequestPosix.cpp, EchoRequestWindows.cpp): sends the echo and
    // either finishes at once (finishLater) or starts m_timeout; the outcome when the time is
    // up before the echo is over; and letting go of what it holds.
    struct Private;
    void startEcho(const std::array<std::uint8_t, 4> &target);
    EchoReply outcomeSoFar() const;
    void releaseEcho(Release when);

    bool m_running = false;
    quint64 m_generation = 0;
    QTimer m_timeout;
    std::unique_ptr<Private> d;
};

} // namespace vorlane
