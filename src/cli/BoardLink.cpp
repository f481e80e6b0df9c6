/*
 * Drives command-line searches over one session, board collection and configuration link. The
 * constructor feeds search replies into the collection as new boards and write confirmations in as
 * updates. search() and searchRanges() send the request and then block in an EventWait that
 * re-checks an end condition on each relevant signal. They then set the session back to Idle and
 * return a copy of the collected records. m_discovery and m_link take m_session by reference, so
 * they rely on the header declaring m_session and m_rows before them.
 */
#include "BoardLink.h"

#include "discovery/BoardSearch.h"
#include "status/EventWait.h"

#include <QElapsedTimer>

namespace vorlane::cli {

BoardLink::BoardLink()
    : m_discovery(m_session, m_rows)
    , m_link(m_session)
{
    // m_link is the context object, so both connections end when m_link is destroyed.
    QObject::connect(&m_link, &ConfigLink::searchReply, &m_link,
                     [this](const BoardConfig &record, const ReplyOrigin &origin) {
                         m_discovery.BoardAdd(record, origin);
                     });
    QObject::connect(&m_link, &ConfigLink::writeConfirmation, &m_link,
                     [this](const BoardConfig &record) { m_discovery.BoardUpdate(record); });
}

BoardLink::~BoardLink() = default;

bool BoardLink::open()
{
    // DontShareAddress makes the bind fail while another process holds the port; callers turn
    // false into portBusy.
    return m_link.bindUdp(ConfigLink::ToolUdpPortDefault, QAbstractSocket::DontShareAddress);
}

BoardLink::Search BoardLink::search(const std::optional<QString> &directAddress, int waitMs,
                                    const Enough &enough)
{
    Search result;
    // Reads the collection afresh at each call, so the end condition sees every board collected so
    // far.
    const auto boards = [this] {
        return listedRecords();
    };
    // With no direct address, the route is the broadcast one with an empty address.
    const RequestRoute route{directAddress.has_value(), directAddress.value_or(QString())};
    SearchBoards(m_session, m_discovery, m_link, route, [&] {
        result.sent = true;
        // Asked again at each reply and each change of the direct link, never in between.
        bool linkStarted = false;
        // For a direct search, a closed link ends the wait once it has been open or the request
        // has gone out. For example, a link that opened and then dropped ends the search at once;
        // a link not yet open does not.
        const auto over = [&] {
            if (route.direct) {
                linkStarted = linkStarted || m_link.isDirectOpen();
                if (!m_link.isDirectOpen() && (linkStarted || m_session.directRequestSent))
                    return true;
            }
            return enough && enough(boards());
        };
        EventWait wait;
        wait.endWhen(&m_link, &ConfigLink::searchReply, over);
        wait.endWhen(&m_link, &ConfigLink::directRequestWasSent, over);
        wait.endWhen(&m_link.directSocket(), &QAbstractSocket::stateChanged, over);
        // waitMs bounds the whole wait even when no signal ever makes over() true.
        wait.run(waitMs);
        m_session.operationState.set(OperationState::Idle); // the Close button
    });
    // When the callback never ran, nothing set the session back to Idle, so it is done here.
    if (result.sent)
        result.boards = boards();
    else
        m_session.operationState.set(OperationState::Idle);
    return result;
}

QList<BoardConfig> BoardLink::listedRecords() const
{
    QList<BoardConfig> list;
    // Copies every record in the order that collection().keys() gives; each key comes from the
    // collection itself, so value(key) is present.
    for (const QString &key : m_discovery.collection().keys())
        list.append(*m_discovery.collection().value(key));
    return list;
}

BoardLink::Search
BoardLink::searchRanges(const QList<AddressRange> &ranges, const RangeSweep::Settings &settings,
                        bool broadcast, int waitMs,
                        const std::function<void(qint64, qint64)> &progress,
                        const std::function<bool(const QList<BoardConfig> &)> &enough)
{
    Search result;
    RangeSweep sweep;
    sweep.setSettings(settings);
    // Sweep finds and broadcast replies both go through BoardAdd, into the same collection.
    QObject::connect(&sweep, &RangeSweep::boardFound, &sweep,
                     [this](const BoardConfig &record, const ReplyOrigin &origin) {
                         m_discovery.BoardAdd(record, origin);
                     });
    if (progress)
        QObject::connect(&sweep, &RangeSweep::progress, &sweep, progress);
    // The clock starts before the sweep, so the broadcast's waitMs counts from the start of the
    // sweep and not from its end.
    const auto collect = [&] {
        QElapsedTimer clock;
        clock.start();
        // Sent when the sweep started, or when the broadcast request already went out.
        result.sent = sweep.start(ranges) || broadcast;
        const auto over = [&] {
            return enough && enough(listedRecords());
        };
        EventWait swept;
        swept.endWhen(&sweep, &RangeSweep::finished, [&] { return !sweep.isRunning(); });
        swept.endWhen(&m_link, &ConfigLink::searchReply, over);
        swept.endWhen(&sweep, &RangeSweep::boardFound, over);
        // Without a limit, the wait ends only when the sweep finishes or enough() holds.
        swept.run();
        // The broadcast's replies are collected for the whole wait, as without ranges.
        const qint64 left = waitMs - clock.elapsed();
        if (broadcast && left > 0 && !over()) {
            EventWait late;
            late.endWhen(&m_link, &ConfigLink::searchReply, over);
            late.run(int(left));
        }
        sweep.stop();
        m_session.operationState.set(OperationState::Idle); // the Close button
    };
    if (broadcast) {
        SearchBoards(m_session, m_discovery, m_link, RequestRoute{}, collect);
        // No adapter carried the broadcast: the ranges are searched all the same.
        if (m_session.operationState != OperationState::Idle) {
            broadcast = false;
            collect();
        }
    } else {
        // Without a broadcast, SearchBoards is not used, so the collection is cleared and the
        // state set to Searching here before the sweep.
        m_discovery.BoardRemove();
        m_session.operationState.set(OperationState::Searching);
        collect();
    }
    if (result.sent)
        result.boards = listedRecords();
    return result;
}

} // namespace vorlane::cli
