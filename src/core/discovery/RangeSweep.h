#pragma once

#include "AddressRange.h"
#include "protocol/BoardConfig.h"
#include "protocol/Messages.h"
#include "protocol/ReplyOrigin.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

// A search of address ranges over the direct link: FIND to port 1461 of every address, many
// connections at once, each given up after a short connect time-out. Never blocks: the
// answers, the progress and the end come as signals from the event loop.
class RangeSweep : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        int inFlight = 256;          // connections at once
        int connectTimeoutMs = 1000; // an address that does not accept by then is given up
        int replyTimeoutMs = 1000;   // a connected board that has not answered by then, too
        quint16 port = DirectPort;
    };
    // Beyond this many connections at once a sweep would run out of file descriptors.
    static constexpr int MaxInFlight = 1000;

    explicit RangeSweep(QObject *parent = nullptr);
    ~RangeSweep() override;

    // For the next start(); inFlight is held to 1..MaxInFlight and the time-outs to at least 1.
    void setSettings(const Settings &settings);
    const Settings &settings() const { return m_settings; }

    // Starts a sweep of every address of ranges, each once, in ascending order. False, with
    // nothing started, when a sweep runs or there is no address.
    bool start(const QList<AddressRange> &ranges);
    // Gives up every connection at once; finished(true) follows before it returns.
    void stop();
    bool isRunning() const { return m_running; }
    qint64 total() const { return m_total; }
    qint64 done() const { return m_done; }

Q_SIGNALS:
    // A sweep has begun: what the last one found is past.
    void started();
    // A board answered FIND with IMIN: its record, from the address it was asked at.
    void boardFound(const vorlane::BoardConfig &record, const vorlane::ReplyOrigin &origin);
    // done of total addresses have answered, refused or been given up.
    void progress(qint64 done, qint64 total);
    void finished(bool stopped);

private:
    struct Probe;
    // Connections that the first round opens before it lets the event loop run.
    static constexpr int LaunchesPerPass = 32;

    void launchFirstRound();
    // Starts the next address as if at startAt on the sweep's clock: an address that follows
    // one given up keeps that one's schedule, so that the time spent handling the time-outs
    // does not add up over the rounds of a large sweep. False when no address is left.
    bool launchNext(qint64 startAt);
    void onDeadline(Probe *probe);
    void onConnected(Probe *probe);
    void onReadyRead(Probe *probe);
    // startNextAt: when the next address counts as started; now when not given.
    void finishProbe(Probe *probe, std::optional<qint64> startNextAt = std::nullopt);
    void restartDeadline(Probe &probe, qint64 from, int timeoutMs);
    // Closes a probe's connection now and deletes it once control is back in the event loop.
    void retire(std::unique_ptr<Probe> probe);
    bool nextAddress(quint32 &address);

    Settings m_settings;
    QList<AddressRange> m_ranges;
    qsizetype m_rangeIndex = 0;
    quint64 m_offset = 0;
    qint64 m_total = 0;
    qint64 m_done = 0;
    int m_firstRoundLeft = 0; // connections the first round has yet to open
    bool m_launchQueued = false;
    bool m_running = false;
    QElapsedTimer m_clock;
    std::vector<std::unique_ptr<Probe>> m_probes;
};

} // namespace vorlane
