#pragma once

#include "ping/EchoSocket.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class QProcess;
class QSocketNotifier;

namespace vorlane {

// One ICMP echo that waits in the event loop instead of blocking it: the same echo as
// SendEcho (the same socket choice, packets and statuses, the helper as the last resort),
// with a socket notifier on the ICMP socket or the helper's process signals, so that many
// echoes run side by side on one thread.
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
    void socketActivity();
    void helperFinished();
    void timedOut();
    // Ends the echo now or, from start, once the event loop runs.
    void finishLater(const EchoReply &reply);
    void finish(const EchoReply &reply);
    enum Release
    {
        ReleaseNow,
        ReleaseLater, // from a signal of the notifier or the process
    };
    void release(Release when);

    bool m_running = false;
    quint64 m_generation = 0;
    int m_fd = -1;
    std::optional<EchoExchange> m_exchange;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QProcess> m_helper;
    QTimer m_timeout;
    QTimer m_errorQueue;
    static constexpr int ErrorQueueCheckMs = 5;
};

} // namespace vorlane
