#pragma once

#include "CommissionJob.h"

#include <QList>
#include <QObject>

namespace vorlane {

class ConfigLink;

// Writes, verifies and upgrades many boards at once, on timers: it never blocks, never
// opens an event loop of its own and never lets events run from inside a call. It speaks
// through link's bound UDP socket (broadcasts through each board's adapter, every
// datagram that comes in) and leaves the link's own reply handling alone: the front end
// keeps the operation state idle while a run is going on, so that only the engine reads
// the replies. A board whose job's origin is a search of address ranges (perhaps behind a
// router) is served over the direct link alone: its SETT, FIRS and
// FINDs go each on a TCP connection of its own to the address it answered at (after a write
// that changes its IP, to that IP), and nothing is broadcast for it.
//
// For each board: its SETT until a SETC reporting the record sent confirms it (confirmMs, up
// to writeAttempts sends; at most writesAtOnce boards wait for their SETC at once), searches
// until it reports the record it was sent or rebootWait has passed, then its firmware to the
// IP it now reports, and searches again until it answers after the reboot (with the version
// the job asks for, within rebootWait). A board that holds its target already gets no SETT;
// one that already reports the job's version gets no firmware.
class CommissionEngine : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        int confirmMs = 1000;
        int writeAttempts = 3;
        int searchIntervalMs = 1000;
        int rebootWaitSeconds = 60;
        // SETTs waiting for their SETC at once; the other writes wait for their turn.
        int writesAtOnce = 128;
    };

    explicit CommissionEngine(ConfigLink &link, QObject *parent = nullptr);
    ~CommissionEngine() override;

    void setSettings(const Settings &settings);
    // Not owned; may be null. Set before start().
    void setObserver(CommissionObserver *observer);

    // Starts a run over jobs. Returns at once; finished() comes from the event loop when
    // every board has its outcome.
    void start(const QList<CommissionJob> &jobs);
    // Nothing new starts: confirmations, streams and reboot waits already running finish;
    // boards not started yet end Stopped.
    void stop();
    bool isRunning() const;

    const QList<CommissionJob> &jobs() const;
    // The board's outcome once it has one.
    std::optional<CommissionOutcome> outcome(int job) const;
    // The record the board reported last in this run (its reported record until it answers
    // again).
    BoardConfig lastReported(int job) const;

Q_SIGNALS:
    void finished();

private:
    class Run;
    ConfigLink &m_link;
    Settings m_settings;
    CommissionObserver *m_observer = nullptr;
    Run *m_run = nullptr;
};

} // namespace vorlane
