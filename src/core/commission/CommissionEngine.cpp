#include "CommissionEngine.h"

#include "WriteVerification.h"
#include "config/RecordChanges.h"
#include "firmware/FirmwareChecks.h"
#include "firmware/FirmwareStream.h"
#include "firmware/FirmwareUpload.h"
#include "ping/EchoRequest.h"
#include "ping/IcmpEcho.h"
#include "protocol/ConfigLink.h"
#include "protocol/DirectRequest.h"
#include "protocol/Messages.h"
#include "protocol/ReplyRecognizer.h"
#include "protocol/SessionState.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace vorlane {

// How long a board that starts waiting for an answer waits for the FIND that serves it.
constexpr int SearchSoonMs = 20;
// Every board that hears a FIND answers it: FINDs come at least this long apart per board
// known, so that a thousand boards' answers do not crowd out the confirmations.
constexpr double SearchGapMsPerBoard = 0.25;

// One run: every board's state, the timers and the one search that all boards share.
class CommissionEngine::Run : public QObject
{
public:
    enum class Phase
    {
        Waiting,   // not started
        Writing,   // SETT sent, waiting for the SETC
        Verifying, // searching until the board reports the record it was sent
        Echo,      // the echo before the firmware
        FirsPause, // FIRS sent, the window's pause before the stream
        Streaming,
        Rebooting, // searching until the board answers after its firmware
        Finished,
    };

    struct Board
    {
        Phase phase = Phase::Waiting;
        BoardConfig last;
        // A reply to a search sent after the stream came in, with whatever version.
        bool answeredAfterStream = false;
        int attempts = 0;
        QTimer timer; // the confirmation wait, or the pause after FIRS
        qint64 deadlineMs = 0;
        // The write's confirmation and verification, from its SETT on.
        std::optional<WriteVerification> write;
        // Replies count after the reboot only when they answer a search sent after the stream.
        quint64 searchAfterStream = 0;
        std::unique_ptr<EchoRequest> echo;
        std::unique_ptr<FirmwareStream> stream;
        // A board found over the direct link is served over it alone: its requests, each on a
        // connection of its own, go to the address it is reached at, never by broadcast.
        std::unique_ptr<DirectRequest> direct;
        QHostAddress reach;
        std::optional<CommissionOutcome> outcome;
    };

    Run(CommissionEngine &engine, QList<CommissionJob> jobs)
        : QObject(&engine)
        , m_engine(engine)
        , m_jobs(std::move(jobs))
        , m_boards(static_cast<std::size_t>(m_jobs.size()))
    {
        m_clock.start();
        // Read here only when the front end has not read them.
        readFirmwareFiles(m_jobs);
        for (qsizetype i = 0; i < m_jobs.size(); ++i) {
            m_boards[static_cast<std::size_t>(i)].last = m_jobs[i].reported;
            m_boards[static_cast<std::size_t>(i)].reach = m_jobs[i].origin.sender;
            m_byMac.insert(m_jobs[i].reported.macText(), static_cast<int>(i));
            m_known.insert(m_jobs[i].reported.macText(), m_jobs[i].reported);
            Board &board = m_boards[static_cast<std::size_t>(i)];
            board.timer.setSingleShot(true);
            board.timer.setTimerType(Qt::PreciseTimer);
            connect(&board.timer, &QTimer::timeout, this,
                    [this, i] { timerFired(static_cast<int>(i)); });
        }
        m_search.setTimerType(Qt::PreciseTimer);
        m_search.setInterval(m_engine.m_settings.searchIntervalMs);
        connect(&m_search, &QTimer::timeout, this, &Run::searchTick);
        m_soon.setSingleShot(true);
        m_soon.setTimerType(Qt::PreciseTimer);
        m_soon.setInterval(SearchSoonMs);
        connect(&m_soon, &QTimer::timeout, this, &Run::searchTick);
        connect(&m_engine.m_link, &ConfigLink::datagramReceived, this, &Run::datagram);
    }

    void begin()
    {
        // finished() leaves only once every board has begun.
        m_beginning = true;
        for (int i = 0; i < static_cast<int>(m_boards.size()); ++i) {
            if (board(i).phase == Phase::Waiting)
                beginBoard(i);
        }
        m_beginning = false;
        finishIfDone();
    }

    void stop()
    {
        m_stopping = true;
        for (int i = 0; i < static_cast<int>(m_boards.size()); ++i) {
            // An echo or the pause after FIRS is no stream yet: the stream would be new.
            const Phase phase = board(i).phase;
            if (phase == Phase::Waiting || phase == Phase::Echo || phase == Phase::FirsPause)
                finishBoard(i, CommissionOutcome::stopped());
        }
        finishIfDone();
    }

    bool isOver() const { return m_over; }
    const QList<CommissionJob> &jobs() const { return m_jobs; }
    std::optional<CommissionOutcome> outcome(int i) const
    {
        return i >= 0 && i < m_jobs.size() ? board(i).outcome : std::nullopt;
    }
    BoardConfig lastReported(int i) const
    {
        return i >= 0 && i < m_jobs.size() ? board(i).last : BoardConfig();
    }

private:
    Board &board(int i) { return m_boards[static_cast<std::size_t>(i)]; }
    const Board &board(int i) const { return m_boards[static_cast<std::size_t>(i)]; }
    CommissionObserver *observer() const { return m_engine.m_observer; }
    const Settings &settings() const { return m_engine.m_settings; }
    qint64 rebootWaitMs() const { return qint64(settings().rebootWaitSeconds) * 1000; }

    void beginBoard(int i)
    {
        if (m_stopping) {
            finishBoard(i, CommissionOutcome::stopped());
            return;
        }
        if (m_jobs[i].needsWrite()) {
            // Every SETT is a broadcast that every board hears: a bounded number at once, the
            // next one as each is confirmed or given up.
            if (m_writing < std::max(1, settings().writesAtOnce))
                startWrite(i);
            else
                m_writeQueue.push_back(i);
            return;
        }
        if (firmwareDue(i)) {
            startFirmware(i);
            return;
        }
        finishBoard(i, CommissionOutcome::unchanged());
    }

    bool firmwareDue(int i) const { return m_jobs[i].firmwareDueFor(board(i).last); }
    // Found by a search of ranges; a board found at one typed address keeps the broadcasts.
    bool overDirectLink(int i) const { return m_jobs[i].origin.direct && m_jobs[i].origin.range; }

    // A request over the direct link to where the board is reached; a running one is given up.
    void sendDirect(int i, const QByteArray &request, int timeoutMs, bool awaitReply = true)
    {
        Board &b = board(i);
        if (!b.direct) {
            b.direct = std::make_unique<DirectRequest>();
            connect(
                b.direct.get(), &DirectRequest::finished, this,
                [this, i](bool sent, const QByteArray &reply) { directFinished(i, sent, reply); });
        }
        b.direct->start(b.reach, request, timeoutMs, awaitReply);
    }

    void directFinished(int i, bool sent, const QByteArray &reply)
    {
        if (m_over)
            return;
        Board &b = board(i);
        if (b.phase == Phase::FirsPause) {
            if (sent) {
                b.timer.start(static_cast<int>(UploadFirmware::DirectPauseMs));
                return;
            }
            const CommissionOutcome outcome = CommissionOutcome::firmwareFailed();
            endStep(i, CommissionStep::Firmware, outcome);
            finishBoard(i, outcome);
            return;
        }
        // No reply is a SETT that got no SETC or a search that went unanswered: the
        // confirmation's retries and the searches' deadline deal with it.
        handleReply(reply, Transport::Direct);
    }

    void startWrite(int i)
    {
        ++m_writing;
        startStep(i, CommissionStep::Write);
        board(i).phase = Phase::Writing;
        board(i).write.emplace(*m_jobs[i].target);
        sendSett(i);
    }

    // A write left its confirmation wait: the next board waiting for one begins. Boards that
    // stop() ended meanwhile are passed over.
    void writeOver()
    {
        --m_writing;
        while (!m_writeQueue.empty()) {
            const int next = m_writeQueue.front();
            m_writeQueue.pop_front();
            if (board(next).phase == Phase::Waiting) {
                startWrite(next);
                return;
            }
        }
    }

    void sendSett(int i)
    {
        Board &b = board(i);
        ++b.attempts;
        // A send that fails at once is a SETT that got no SETC: the attempts count it.
        if (overDirectLink(i))
            sendDirect(i, settRequest(*m_jobs[i].target), settings().confirmMs);
        else
            m_engine.m_link.broadcast(settRequest(*m_jobs[i].target),
                                      m_jobs[i].origin.interfaceIndex);
        b.timer.start(settings().confirmMs);
    }

    void timerFired(int i)
    {
        Board &b = board(i);
        if (b.phase == Phase::Writing) {
            if (b.attempts < settings().writeAttempts) {
                sendSett(i);
                return;
            }
            writeOver();
            endStep(i, CommissionStep::Write, CommissionOutcome::noConfirmation());
            finishBoard(i, CommissionOutcome::noConfirmation());
        } else if (b.phase == Phase::FirsPause) {
            startStream(i);
        }
    }

    void datagram(const QByteArray &message, const ReplyOrigin &)
    {
        if (!m_over)
            handleReply(message, Transport::Udp);
    }

    void handleReply(const QByteArray &message, Transport transport)
    {
        const ClassifiedReply reply = classifyReply(message, transport);
        if (reply.kind == ClassifiedReply::Kind::WriteConfirmation)
            confirmed(reply.record);
        else if (reply.kind == ClassifiedReply::Kind::SearchReply)
            answered(reply.record);
    }

    // Only a SETC reporting what was sent confirms: a stale or foreign one leaves the retries
    // going.
    void confirmed(const BoardConfig &record)
    {
        const int i = m_byMac.value(record.macText(), -1);
        if (i < 0 || board(i).phase != Phase::Writing || !board(i).write->confirms(record))
            return;
        Board &b = board(i);
        b.timer.stop();
        writeOver();
        endStep(i, CommissionStep::Write, CommissionOutcome::done());
        startStep(i, CommissionStep::Verify);
        b.phase = Phase::Verifying;
        b.deadlineMs = m_clock.elapsed() + rebootWaitMs();
        if (overDirectLink(i))
            b.reach = directAddressAfterWrite(m_jobs[i].reported, *m_jobs[i].target, b.reach);
        needSearch();
    }

    void answered(const BoardConfig &record)
    {
        m_known.insert(record.macText(), record);
        const int i = m_byMac.value(record.macText(), -1);
        if (i < 0)
            return;
        Board &b = board(i);
        if (b.phase == Phase::Verifying) {
            b.last = record;
            if (!b.write->verifies(record))
                return;
            endStep(i, CommissionStep::Verify, CommissionOutcome::done());
            afterWrite(i);
        } else if (b.phase == Phase::Rebooting && m_searches > b.searchAfterStream) {
            b.last = record;
            b.answeredAfterStream = true;
            // The old version may come from a board that has not gone down yet: only the wait's
            // end makes it final.
            const QString &expected = m_jobs[i].firmwareVersion;
            if (!expected.isEmpty() && record.versionText() != expected)
                return;
            endStep(i, CommissionStep::RebootWait, CommissionOutcome::done());
            finishBoard(i, CommissionOutcome::done());
        }
    }

    void afterWrite(int i)
    {
        if (!firmwareDue(i)) {
            finishBoard(i, CommissionOutcome::done());
            return;
        }
        if (m_stopping) {
            finishBoard(i, CommissionOutcome::stopped());
            return;
        }
        startFirmware(i);
    }

    // The firmware goes to the IP the board reports now; never to one that another board
    // reports too, since either board might take the connection.
    void startFirmware(int i)
    {
        Board &b = board(i);
        const QString ip = b.last.addressText(BoardConfig::Field::IP);
        qsizetype sharing = 0;
        for (const BoardConfig &known : std::as_const(m_known))
            sharing += known.addressText(BoardConfig::Field::IP) == ip ? 1 : 0;
        if (sharing > 1) {
            finishBoard(i, CommissionOutcome::sharedIp(ip, sharing));
            return;
        }
        startStep(i, CommissionStep::Firmware);
        b.phase = Phase::Echo;
        b.echo = std::make_unique<EchoRequest>();
        const QString target = overDirectLink(i) ? b.reach.toString() : ip;
        connect(b.echo.get(), &EchoRequest::finished, this,
                [this, i, target](const EchoReply &reply) { echoAnswered(i, target, reply); });
        b.echo->start(target);
    }

    void echoAnswered(int i, const QString &ip, const EchoReply &reply)
    {
        Board &b = board(i);
        if (b.phase != Phase::Echo)
            return;
        if (reply.status != EchoStatusSuccess) {
            const CommissionOutcome outcome = CommissionOutcome::unreachable(
                FirmwareText::unreachable(ip, EchoStatusText(reply.status)));
            endStep(i, CommissionStep::Firmware, outcome);
            finishBoard(i, outcome);
            return;
        }
        // The board opens its firmware port on FIRS, carrying the record it reports now.
        b.phase = Phase::FirsPause;
        if (overDirectLink(i)) {
            // The window's pause for a FIRS over the direct link starts once it has gone out.
            sendDirect(i, firsRequest(b.last), static_cast<int>(UploadFirmware::DirectPauseMs),
                       false);
            return;
        }
        m_engine.m_link.broadcast(firsRequest(b.last), m_jobs[i].origin.interfaceIndex);
        b.timer.start(static_cast<int>(UploadFirmware::BroadcastPauseMs));
    }

    void startStream(int i)
    {
        Board &b = board(i);
        if (!m_jobs[i].firmwareBytes) {
            streamFinished(i, FirmwareStream::Result::Failed);
            return;
        }
        b.phase = Phase::Streaming;
        if (b.direct)
            b.direct->abort(); // the FIRS's link
        b.stream = std::make_unique<FirmwareStream>();
        connect(b.stream.get(), &FirmwareStream::progress, this,
                [this, i](qint64 done, qint64 total) {
                    if (observer())
                        observer()->stepProgress(i, done, total);
                });
        connect(b.stream.get(), &FirmwareStream::finished, this,
                [this, i](FirmwareStream::Result result) { streamFinished(i, result); });
        b.stream->start(overDirectLink(i) ? b.reach.toString()
                                          : b.last.addressText(BoardConfig::Field::IP),
                        m_jobs[i].firmware());
    }

    void streamFinished(int i, FirmwareStream::Result result)
    {
        Board &b = board(i);
        if (result != FirmwareStream::Result::Done) {
            endStep(i, CommissionStep::Firmware, CommissionOutcome::firmwareFailed());
            finishBoard(i, CommissionOutcome::firmwareFailed());
            return;
        }
        endStep(i, CommissionStep::Firmware, CommissionOutcome::done());
        startStep(i, CommissionStep::RebootWait);
        b.phase = Phase::Rebooting;
        b.searchAfterStream = m_searches;
        b.deadlineMs = m_clock.elapsed() + rebootWaitMs();
        needSearch();
    }

    // One FIND per adapter serves every board that waits for an answer (a board reached over
    // the direct link gets a FIND of its own, one at a time). A board that starts
    // waiting asks for one shortly rather than at the next interval: boards confirm a few
    // milliseconds apart, and one FIND a moment later serves them all.
    void needSearch()
    {
        if (m_soon.isActive())
            return;
        const qint64 gap = std::min<qint64>(
            settings().searchIntervalMs,
            static_cast<qint64>(SearchGapMsPerBoard * static_cast<double>(m_known.size())));
        const qint64 wait = m_searches == 0 ? 0 : m_lastSearchMs + gap - m_clock.elapsed();
        m_soon.start(static_cast<int>(std::max<qint64>(SearchSoonMs, wait)));
    }

    void searchTick()
    {
        const qint64 now = m_clock.elapsed();
        QSet<int> adapters;
        bool waiting = false;
        for (int i = 0; i < static_cast<int>(m_boards.size()); ++i) {
            Board &b = board(i);
            if (b.phase != Phase::Verifying && b.phase != Phase::Rebooting)
                continue;
            if (now >= b.deadlineMs) {
                searchOver(i);
                continue;
            }
            waiting = true;
            if (!overDirectLink(i))
                adapters.insert(m_jobs[i].origin.interfaceIndex);
            else if (!b.direct || !b.direct->isRunning())
                sendDirect(i, findRequest(), settings().searchIntervalMs);
        }
        if (!waiting) {
            m_search.stop();
            m_soon.stop();
            finishIfDone();
            return;
        }
        ++m_searches;
        m_lastSearchMs = now;
        for (const int adapter : std::as_const(adapters))
            m_engine.m_link.broadcast(findRequest(), adapter);
        m_soon.stop();
        m_search.start();
    }

    void searchOver(int i)
    {
        Board &b = board(i);
        if (b.phase == Phase::Verifying) {
            const CommissionOutcome outcome = b.write->failure();
            endStep(i, CommissionStep::Verify, outcome);
            finishBoard(i, outcome);
        } else {
            const CommissionOutcome outcome =
                b.answeredAfterStream
                    ? CommissionOutcome::wrongVersion(b.last.versionText(),
                                                      m_jobs[i].firmwareVersion)
                    : CommissionOutcome::silentAfterFirmware(settings().rebootWaitSeconds);
            endStep(i, CommissionStep::RebootWait, outcome);
            finishBoard(i, outcome);
        }
    }

    void startStep(int i, CommissionStep step)
    {
        if (observer())
            observer()->stepStarted(i, step);
    }

    void endStep(int i, CommissionStep step, const CommissionOutcome &outcome)
    {
        if (observer())
            observer()->stepFinished(i, step, outcome);
    }

    void finishBoard(int i, const CommissionOutcome &outcome)
    {
        Board &b = board(i);
        if (b.phase == Phase::Finished)
            return;
        b.phase = Phase::Finished;
        b.outcome = outcome;
        b.timer.stop();
        if (b.echo)
            b.echo.release()->deleteLater();
        if (b.direct) {
            b.direct->abort();
            b.direct.release()->deleteLater();
        }
        if (b.stream)
            b.stream.release()->deleteLater();
        if (observer())
            observer()->boardFinished(i, outcome);
        finishIfDone();
    }

    void finishIfDone()
    {
        if (m_over || m_beginning)
            return;
        for (const Board &b : m_boards) {
            if (b.phase != Phase::Finished)
                return;
        }
        m_over = true;
        m_search.stop();
        m_soon.stop();
        // From the event loop, also when stop() ended the last board.
        QMetaObject::invokeMethod(
            this, [engine = &m_engine] { Q_EMIT engine->finished(); }, Qt::QueuedConnection);
    }

    CommissionEngine &m_engine;
    QList<CommissionJob> m_jobs;
    std::vector<Board> m_boards;
    QHash<QString, int> m_byMac;
    // Every board's latest record in this run, those outside the run too: who reports an IP.
    QHash<QString, BoardConfig> m_known;
    QTimer m_search;
    QTimer m_soon;
    quint64 m_searches = 0;
    qint64 m_lastSearchMs = 0;
    // Boards that wait for their turn to write, and the writes waiting for their SETC.
    std::deque<int> m_writeQueue;
    int m_writing = 0;
    QElapsedTimer m_clock;
    bool m_stopping = false;
    bool m_beginning = false;
    bool m_over = false;
};

CommissionEngine::CommissionEngine(ConfigLink &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{}

// The run is a child: it goes with the engine.
CommissionEngine::~CommissionEngine() = default;

void CommissionEngine::setSettings(const Settings &settings)
{
    m_settings = settings;
}

void CommissionEngine::setObserver(CommissionObserver *observer)
{
    m_observer = observer;
}

void CommissionEngine::start(const QList<CommissionJob> &jobs)
{
    if (isRunning())
        return;
    // The last run may be what called this, from its finished().
    if (m_run)
        m_run->deleteLater();
    m_run = new Run(*this, jobs);
    // From the event loop: a stop() right after start() finds every board not started.
    QTimer::singleShot(0, m_run, [run = m_run] { run->begin(); });
}

void CommissionEngine::stop()
{
    if (m_run)
        m_run->stop();
}

bool CommissionEngine::isRunning() const
{
    return m_run && !m_run->isOver();
}

const QList<CommissionJob> &CommissionEngine::jobs() const
{
    static const QList<CommissionJob> none;
    return m_run ? m_run->jobs() : none;
}

std::optional<CommissionOutcome> CommissionEngine::outcome(int job) const
{
    return m_run ? m_run->outcome(job) : std::nullopt;
}

BoardConfig CommissionEngine::lastReported(int job) const
{
    return m_run ? m_run->lastReported(job) : BoardConfig();
}

} // namespace vorlane
