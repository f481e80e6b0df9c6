/*
 * Turns the replies to a series of searches into board state and events, with no sockets or timers
 * of its own. The caller starts each search with beginRound, passes every reply to answer, and
 * closes the reply wait with judgeRound; each of these returns the events that step caused. Boards
 * are kept in m_boards by MAC, and m_order keeps the order in which they first appeared. m_byIp
 * and m_groupOf together track which present boards report the same IP. The round counter ties
 * replies, clone sightings and pending moves to the search they answered.
 */
#include "WatchRoster.h"

#include "discovery/BoardListReport.h"

#include <algorithm>

namespace vorlane {
namespace {

// What a board changes by itself and so is no change: whether a client is connected now.
QList<FieldChange> visibleChanges(const BoardConfig &before, const BoardConfig &after)
{
    // Connect changes whenever a client attaches or leaves, so it is dropped; a record that
    // differs only there produces no Changed event.
    QList<FieldChange> changes = recordChanges(before, after);
    changes.removeIf(
        [](const FieldChange &change) { return change.field == QLatin1String("Connect"); });
    return changes;
}

} // namespace

// Clamped to 1, so a leaveAfter of 0 or less makes a board leave at its first missed search.
WatchRoster::WatchRoster(int leaveAfter)
    : m_leaveAfter(std::max(1, leaveAfter))
{}

WatchEvent WatchRoster::event(WatchEvent::Kind kind, const WatchedBoard &board,
                              const QDateTime &now) const
{
    WatchEvent e;
    e.kind = kind;
    e.time = now;
    e.mac = board.mac;
    e.ip = recordIp(board.record).toString();
    e.origin = board.origin;
    e.label = board.label;
    return e;
}

QList<WatchEvent> WatchRoster::answer(const BoardConfig &record, const BoardOrigin &origin,
                                      const QDateTime &now)
{
    QList<WatchEvent> events;
    const auto found = m_boards.find(record.macText());
    if (found == m_boards.end()) {
        appear(record, origin, now, events);
        return events;
    }
    WatchedBoard &board = *found;
    // Only a present board is tied to its sender; an absent board is taken back from whatever
    // address answers.
    if (board.present && origin.sender != board.origin.sender) {
        const bool knownClone =
            std::any_of(board.clones.cbegin(), board.clones.cend(),
                        [&](const WatchedBoard::Clone &c) { return c.sender == origin.sender; });
        // Two addresses in one search are two boards; one that answers alone from another
        // address has moved there, which only the end of the search tells.
        if (knownClone || board.answeredRound == m_round)
            cloneAnswered(board, origin.sender, now, events);
        else
            board.elsewhere = WatchedBoard::Elsewhere{record, origin, m_round};
        return events;
    }
    // The board's own address answers after another address already did in this same search, so
    // that other address was a clone, not a move.
    if (board.present && board.elsewhere && board.elsewhere->round == m_round &&
        board.answeredRound != m_round) {
        const QHostAddress other = board.elsewhere->origin.sender;
        board.elsewhere.reset();
        cloneAnswered(board, other, now, events);
    }
    answered(board, record, origin, now, events);
    return events;
}

void WatchRoster::answered(WatchedBoard &board, const BoardConfig &record,
                           const BoardOrigin &origin, const QDateTime &now,
                           QList<WatchEvent> &events)
{
    board.origin = origin;
    board.answeredRound = m_round;
    board.misses = 0;
    if (!board.present) {
        board.present = true;
        // The Appeared event shows the new record, but the old one is put back so that
        // recordChanged below still sees the difference and reports it.
        const BoardConfig before = board.record;
        board.record = record;
        events << event(WatchEvent::Kind::Appeared, board, now);
        board.record = before;
    }
    recordChanged(board, record, now, events);
    regroup(board, now, events);
}

WatchedBoard &WatchRoster::appear(const BoardConfig &record, const BoardOrigin &origin,
                                  const QDateTime &now, QList<WatchEvent> &events)
{
    const QString key = record.macText();
    WatchedBoard board;
    board.mac = key;
    board.record = record;
    board.origin = origin;
    board.answeredRound = m_round;
    board.recordSeen = now;
    // The label source is asked only here, so later label changes in the journal do not reach a
    // board already seen.
    if (m_labels)
        board.label = m_labels(key);
    m_order.append(key);
    WatchedBoard &stored = m_boards.insert(key, board).value();
    events << event(WatchEvent::Kind::Appeared, stored, now);
    regroup(stored, now, events);
    return stored;
}

void WatchRoster::cloneAnswered(WatchedBoard &board, const QHostAddress &sender,
                                const QDateTime &now, QList<WatchEvent> &events)
{
    const auto clone =
        std::find_if(board.clones.begin(), board.clones.end(),
                     [&](const WatchedBoard::Clone &c) { return c.sender == sender; });
    if (clone == board.clones.end())
        board.clones.append({sender, m_round});
    else
        clone->round = m_round;
    board.quietRounds = 0;
    // Only the first clone emits MacRepeated, listing the clones known then; later clones are
    // added to the list without a new event.
    if (board.macRepeated)
        return;
    board.macRepeated = true;
    WatchEvent e = event(WatchEvent::Kind::MacRepeated, board, now);
    for (const WatchedBoard::Clone &c : std::as_const(board.clones))
        e.others << c.sender.toString();
    events << e;
}

void WatchRoster::recordChanged(WatchedBoard &board, const BoardConfig &record,
                                const QDateTime &now, QList<WatchEvent> &events)
{
    if (record == board.record)
        return;
    const QList<FieldChange> changes = visibleChanges(board.record, record);
    const BoardConfig before = board.record;
    // The record is stored even when only Connect differs, so the next comparison starts from it.
    // recordSeen is left as it was, so beforeSeen spans those Connect-only updates.
    board.record = record;
    if (changes.isEmpty())
        return;
    board.changedAt = now;
    WatchEvent e = event(WatchEvent::Kind::Changed, board, now);
    e.changes = changes;
    e.before = before;
    e.after = record;
    e.beforeSeen = board.recordSeen;
    board.recordSeen = now;
    events << e;
}

QList<WatchEvent> WatchRoster::beginRound(const QDateTime &now)
{
    QList<WatchEvent> events;
    for (const QString &key : std::as_const(m_order)) {
        WatchedBoard &board = m_boards[key];
        if (!board.elsewhere)
            continue;
        const WatchedBoard::Elsewhere moved = *board.elsewhere;
        board.elsewhere.reset();
        // An answer from another address in the search now ending, with no answer from the board's
        // own address, means the board moved: that answer is adopted as the board's. An elsewhere
        // from an older round is simply dropped.
        if (moved.round == m_round && board.answeredRound != m_round)
            answered(board, moved.record, moved.origin, now, events);
    }
    // The counter is incremented after moves are resolved, so those moves count as answers to the
    // search that has ended.
    ++m_round;
    return events;
}

QList<WatchEvent> WatchRoster::judgeRound(const QDateTime &now)
{
    QList<WatchEvent> events;
    for (const QString &key : std::as_const(m_order)) {
        WatchedBoard &board = m_boards[key];
        // misses grows only for present boards that missed this search. With leaveAfter 3, a board
        // that answers nothing leaves at the third judged search; any answer resets misses to 0.
        if (board.present && board.answeredRound != m_round && ++board.misses >= m_leaveAfter) {
            board.present = false;
            board.leftAt = now;
            events << event(WatchEvent::Kind::Left, board, now);
            regroup(board, now, events);
        }
        if (!board.macRepeated)
            continue;
        const auto heard = [this](const WatchedBoard::Clone &c) {
            return c.round == m_round;
        };
        if (std::any_of(board.clones.cbegin(), board.clones.cend(), heard))
            board.quietRounds = 0;
        else
            ++board.quietRounds;
        // The repetition ends when the board itself has left, or after leaveAfter searches in a
        // row with no clone answering; its clones are then forgotten.
        if (board.present && board.quietRounds < m_leaveAfter)
            continue;
        board.macRepeated = false;
        board.clones.clear();
        WatchEvent e = event(WatchEvent::Kind::MacRepeated, board, now);
        e.ended = true;
        events << e;
    }
    return events;
}

void WatchRoster::regroup(WatchedBoard &board, const QDateTime &now, QList<WatchEvent> &events)
{
    // An absent board belongs to no group, so leaving takes it out of its IP group and appearing
    // again puts it back.
    const std::optional<quint32> wanted =
        board.present ? std::optional(recordIp(board.record).toIPv4Address()) : std::nullopt;
    const auto current = m_groupOf.constFind(board.mac);
    const std::optional<quint32> had =
        current == m_groupOf.cend() ? std::nullopt : std::optional(*current);
    if (had == wanted)
        return;
    if (had) {
        m_byIp[*had].removeOne(board.mac);
        m_groupOf.remove(board.mac);
        // The board ends its own IpRepeated here, with the IP it left; refreshGroup then ends it
        // for a member left alone at that IP.
        if (board.ipRepeated) {
            board.ipRepeated.reset();
            WatchEvent e = event(WatchEvent::Kind::IpRepeated, board, now);
            e.ended = true;
            // The IP it shared, not the one it may report now.
            e.ip = QHostAddress(*had).toString();
            events << e;
        }
        refreshGroup(*had, now, events);
    }
    if (wanted) {
        m_byIp[*wanted].append(board.mac);
        m_groupOf.insert(board.mac, *wanted);
        refreshGroup(*wanted, now, events);
    }
}

void WatchRoster::refreshGroup(quint32 ip, const QDateTime &now, QList<WatchEvent> &events)
{
    const auto group = m_byIp.find(ip);
    if (group == m_byIp.end())
        return;
    const QStringList members = *group;
    // A group emptied by this board leaving is erased, so m_byIp holds only IPs that are in use.
    if (members.isEmpty()) {
        m_byIp.erase(group);
        return;
    }
    const bool shared = members.size() >= 2;
    for (const QString &mac : members) {
        WatchedBoard &board = m_boards[mac];
        // Only boards whose shared state flips get an event. When B joins A at one IP, both get
        // IpRepeated naming each other; a third board joining later gets its own event, while A
        // and B get none.
        if (shared == board.ipRepeated.has_value())
            continue;
        WatchEvent e = event(WatchEvent::Kind::IpRepeated, board, now);
        if (shared) {
            board.ipRepeated = ip;
            for (const QString &other : members) {
                if (other != mac)
                    e.others << other;
            }
        } else {
            board.ipRepeated.reset();
            e.ended = true;
        }
        events << e;
    }
}

QSet<int> WatchRoster::unansweredAdapters() const
{
    QSet<int> adapters;
    for (const WatchedBoard &board : m_boards) {
        // Only present boards not yet heard in the current round count; boards that have left are
        // not asked again.
        if (board.present && board.answeredRound != m_round)
            adapters.insert(board.origin.adapter.index);
    }
    return adapters;
}

QList<WatchedBoard> WatchRoster::boards() const
{
    QList<WatchedBoard> list;
    list.reserve(m_order.size());
    for (const QString &key : m_order)
        list.append(m_boards.value(key));
    return list;
}

const WatchedBoard *WatchRoster::board(const QString &mac) const
{
    const auto found = m_boards.constFind(mac);
    return found == m_boards.cend() ? nullptr : &*found;
}

int WatchRoster::presentCount() const
{
    return static_cast<int>(std::count_if(m_boards.cbegin(), m_boards.cend(),
                                          [](const WatchedBoard &b) { return b.present; }));
}

int WatchRoster::leftCount() const
{
    // Boards are never removed, so every board ever seen is either present or counted here.
    return static_cast<int>(m_boards.size()) - presentCount();
}

} // namespace vorlane
