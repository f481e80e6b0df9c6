/*
 * Keeps the boards found by a search in a collection keyed by MAC text, with each board's reply
 * origin and an index from IPv4 address to the keys sharing it. Rows are numbered through the
 * session's next row index. BoardAdd appends a row and selects the first board, BoardUpdate
 * replaces the selected board's record after a write, and BoardRemove clears everything before a
 * search. Row notes are recomputed for every board whose same-IP group changes, because the
 * warnings take that group as input.
 */
#include "BoardDiscovery.h"

namespace vorlane {

BoardDiscovery::BoardDiscovery(SessionState &session, BoardListRows &rows)
    : m_session(session)
    , m_rows(rows)
{}

void BoardDiscovery::setSearchAdapters(const QList<NetworkAdapter> &searched,
                                       const QList<QHostAddress> &localAddresses)
{
    m_searched = searched;
    m_localAddresses = localAddresses;
}

void BoardDiscovery::BoardAdd(const BoardConfig &record, const ReplyOrigin &origin)
{
    const QString key = record.macText();
    if (!m_collection.add(key, record))
        return; // answered twice: the first answer stays
    m_origins.insert(key, boardOrigin(origin, m_searched));
    // operator[] creates the group with the first board on this IP.
    QStringList &sameIp = m_byIp[recordIp(record).toIPv4Address()];
    sameIp.append(key);
    // The list was cleared by the search, so the index is at least 1 here; guard anyway
    // against a reply handed in before any search has run.
    if (m_session.nextRowIndex < 1)
        m_session.nextRowIndex = 1;
    m_rows.addRow(m_session.nextRowIndex, key);
    // The whole group is refreshed: a second board on one IP changes the first board's notes too.
    refreshNotes(sameIp);
    // Row 1 is selected at once, so a search's first reply becomes the current board.
    if (m_session.nextRowIndex == 1)
        ListBoards_FirstRowSelect();
    // The index stops at INT16_MAX and never wraps negative.
    if (m_session.nextRowIndex < INT16_MAX)
        ++m_session.nextRowIndex;
}

void BoardDiscovery::BoardUpdate(const BoardConfig &record)
{
    // Only a record for the board being edited counts, matched by MAC.
    if (record.mac() != m_session.currentRecord.mac())
        return;
    const QString &key = m_session.selectedBoardKey;
    const std::optional<BoardConfig> before = m_collection.value(key);
    m_collection.remove(key);
    // The stored entry takes the session's current record, not the record passed in; a failed add
    // leaves operationState unchanged.
    if (!m_collection.add(key, m_session.currentRecord))
        return;
    // With WriteDone, the status shows WriteComplete when it next reads the state.
    m_session.operationState = WriteDone;

    // The written record may report another IP: both groups of boards change.
    QStringList changed{key};
    if (before) {
        const quint32 oldIp = recordIp(*before).toIPv4Address();
        m_byIp[oldIp].removeOne(key);
        changed += m_byIp.value(oldIp);
        if (m_byIp[oldIp].isEmpty())
            m_byIp.remove(oldIp);
    }
    QStringList &sameIp = m_byIp[recordIp(m_session.currentRecord).toIPv4Address()];
    if (!sameIp.contains(key))
        sameIp.append(key);
    changed += sameIp;
    // With an unchanged IP, keys appear in both lists; each is refreshed once.
    changed.removeDuplicates();
    refreshNotes(changed);
}

void BoardDiscovery::BoardRemove()
{
    m_session.boardSelected = false;
    // Rows run from 1 to nextRowIndex - 1, so each listed key leaves the collection and the
    // origins before the rows go.
    for (int i = 1; i < m_session.nextRowIndex; ++i) {
        const QString key = m_rows.rowKey(i);
        m_collection.remove(key);
        m_origins.remove(key);
    }
    m_byIp.clear();
    m_rows.removeAllRows();
    // Back to 1, which statusOutcome reads as a search without results until a board is added.
    m_session.nextRowIndex = 1;
}

void BoardDiscovery::ListBoards_FirstRowSelect()
{
    const QString key = m_rows.rowKey(1);
    // A row-click handler, when set, takes the board as a user's click would; otherwise TakeBoard
    // does it directly.
    if (m_rowClick)
        m_rowClick(key);
    else
        TakeBoard(key);
    m_rows.selectRow(1);
}

bool BoardDiscovery::TakeBoard(const QString &key)
{
    // boardSelected becomes true before the lookup, whatever it finds.
    m_session.boardSelected = true;
    const auto stored = m_collection.value(key);
    if (!stored)
        return false;
    m_session.selectedBoardKey = key;
    m_session.currentRecord = *stored;
    const BoardOrigin origin = m_origins.value(key);
    // Adapter index 0 when the reply came through no known adapter.
    m_session.selectedBoardAdapter = origin.hasAdapter() ? origin.adapter.index : 0;
    return true;
}

QList<ListedBoard> BoardDiscovery::listedBoards() const
{
    QList<ListedBoard> boards;
    boards.reserve(m_collection.count());
    for (const QString &key : m_collection.keys())
        boards.append({key, *m_collection.value(key), m_origins.value(key)});
    return boards;
}

QStringList BoardDiscovery::sameIpKeys(const BoardConfig &record) const
{
    return m_byIp.value(recordIp(record).toIPv4Address());
}

QStringList BoardDiscovery::warnings(const QString &key) const
{
    const std::optional<BoardConfig> record = m_collection.value(key);
    if (!record)
        return {};
    return boardWarnings({key, *record, m_origins.value(key)}, sameIpKeys(*record),
                         m_localAddresses);
}

QString BoardDiscovery::toolTip(const QString &key) const
{
    const std::optional<BoardConfig> record = m_collection.value(key);
    if (!record)
        return {};
    return boardToolTip(boardDetails(*record, m_origins.value(key)), warnings(key));
}

QByteArray BoardDiscovery::listCsv() const
{
    const QList<ListedBoard> boards = listedBoards();
    return boardListCsv(boards, listWarnings(boards, m_localAddresses));
}

void BoardDiscovery::refreshNotes(const QStringList &keys)
{
    for (const QString &key : keys) {
        const std::optional<BoardConfig> record = m_collection.value(key);
        if (!record)
            continue;
        const BoardOrigin origin = m_origins.value(key);
        const QStringList found =
            boardWarnings({key, *record, origin}, sameIpKeys(*record), m_localAddresses);
        // The row is flagged whenever at least one warning is found.
        m_rows.setRowNotes(key, boardToolTip(boardDetails(*record, origin), found),
                           !found.isEmpty());
    }
}

} // namespace vorlane
