#include "BoardDiscovery.h"

namespace vorlane {

BoardDiscovery::BoardDiscovery(SessionState &session, BoardListRows &rows)
    : m_session(session)
    , m_rows(rows)
{
    m_rows.setToolTipSource([this](const QString &key) { return toolTip(key); });
}

BoardDiscovery::~BoardDiscovery()
{
    m_rows.setToolTipSource({});
}

void BoardDiscovery::setSearchAdapters(const QList<NetworkAdapter> &searched,
                                       const QList<QHostAddress> &localAddresses)
{
    m_searched = searched;
    m_localAddresses = localAddresses;
}

void BoardDiscovery::BoardAdd(const BoardConfig &record, const ReplyOrigin &origin)
{
    const QString key = record.macText();
    if (!m_collection.add(key, record)) {
        repeatedMac(key, record, origin.sender);
        return;
    }
    m_origins.insert(key, boardOrigin(origin, m_searched));
    QStringList &sameIp = m_byIp[recordIp(record).toIPv4Address()];
    sameIp.append(key);
    // The list was cleared by the search, so the index is at least 1 here; guard anyway
    // against a reply handed in before any search has run.
    if (m_session.nextRowIndex < 1)
        m_session.nextRowIndex = 1;
    m_rows.addRow(m_session.nextRowIndex, key);
    refreshWarning(key);
    // The others' warning lines change with the count, but their images only when the
    // first other board joins: the tooltips are read when shown.
    if (sameIp.size() == 2)
        refreshWarning(sameIp.constFirst());
    if (m_session.nextRowIndex == 1)
        ListBoards_FirstRowSelect();
    if (m_session.nextRowIndex < INT16_MAX)
        ++m_session.nextRowIndex;
}

void BoardDiscovery::repeatedMac(const QString &key, const BoardConfig &record,
                                 const QHostAddress &sender)
{
    // A board that answers twice sends the same record from the same address: the first
    // answer stays and nothing is said. Two clones with identical records behind one
    // address cannot be told apart.
    if (m_origins.value(key).sender == sender && m_collection.value(key) == record)
        return;
    QList<OtherAnswer> &others = m_sameMac[key];
    for (const OtherAnswer &other : std::as_const(others)) {
        if (other.sender == sender && other.record == record)
            return;
    }
    others.append({sender, record});
    refreshWarning(key);
}

void BoardDiscovery::BoardUpdate(const BoardConfig &record)
{
    if (record.mac() != m_session.currentRecord.mac())
        return;
    const QString &key = m_session.selectedBoardKey;
    const std::optional<BoardConfig> before = m_collection.value(key);
    m_collection.remove(key);
    if (!m_collection.add(key, m_session.currentRecord))
        return;
    m_session.operationState.set(OperationState::WriteDone);
    regroup(key, before, m_session.currentRecord);
}

bool BoardDiscovery::storeConfirmed(const BoardConfig &record)
{
    const QString key = record.macText();
    const std::optional<BoardConfig> before = m_collection.value(key);
    if (!before || !m_collection.replace(key, record))
        return false;
    regroup(key, before, record);
    return true;
}

void BoardDiscovery::regroup(const QString &key, const std::optional<BoardConfig> &before,
                             const BoardConfig &after)
{
    // The written record may report another IP: the board leaves one group for another.
    const quint32 newIp = recordIp(after).toIPv4Address();
    const std::optional<quint32> oldIp =
        before ? std::optional(recordIp(*before).toIPv4Address()) : std::nullopt;
    if (oldIp == newIp) {
        refreshWarning(key);
        return;
    }
    if (oldIp) {
        const auto group = m_byIp.find(*oldIp);
        if (group != m_byIp.end()) {
            group->removeOne(key);
            if (group->size() == 1)
                refreshWarning(group->constFirst());
            else if (group->isEmpty())
                m_byIp.erase(group);
        }
    }
    QStringList &sameIp = m_byIp[newIp];
    sameIp.append(key);
    refreshWarning(key);
    if (sameIp.size() == 2)
        refreshWarning(sameIp.constFirst());
}

void BoardDiscovery::BoardRemove()
{
    m_session.boardSelected = false;
    // Every stored board goes, also those that a flood of answers listed past the last
    // row index, which would otherwise stay stored and never be listed again.
    m_collection.clear();
    m_origins.clear();
    m_byIp.clear();
    m_sameMac.clear();
    m_rows.removeAllRows();
    m_session.nextRowIndex = 1;
}

void BoardDiscovery::ListBoards_FirstRowSelect()
{
    const QString key = m_rows.rowKey(1);
    if (m_rowClick)
        m_rowClick(key);
    else
        TakeBoard(key);
    m_rows.selectRow(1);
}

bool BoardDiscovery::TakeBoard(const QString &key)
{
    m_session.boardSelected = true;
    const auto stored = m_collection.value(key);
    if (!stored)
        return false;
    m_session.selectedBoardKey = key;
    m_session.currentRecord = *stored;
    const BoardOrigin origin = m_origins.value(key);
    m_session.selectedBoardAdapter = origin.hasAdapter() ? origin.adapter.index : 0;
    return true;
}

QList<ListedBoard> BoardDiscovery::listedBoards() const
{
    QList<ListedBoard> boards;
    boards.reserve(m_collection.count());
    for (const QString &key : m_collection.keys())
        boards.append(listed(key, *m_collection.value(key)));
    return boards;
}

ListedBoard BoardDiscovery::listed(const QString &key, const BoardConfig &record) const
{
    return {key, record, m_origins.value(key), boardsReportingMac(key)};
}

qsizetype BoardDiscovery::boardsReportingMac(const QString &key) const
{
    if (!m_collection.contains(key))
        return 0;
    const auto others = m_sameMac.constFind(key);
    return 1 + (others == m_sameMac.cend() ? 0 : others->size());
}

SameIpBoards BoardDiscovery::sameIp(const QString &key, const BoardConfig &record) const
{
    return sameIpBoards(m_byIp.value(recordIp(record).toIPv4Address()), key);
}

qsizetype BoardDiscovery::boardsReportingIp(const BoardConfig &record) const
{
    return m_byIp.value(recordIp(record).toIPv4Address()).size();
}

QStringList BoardDiscovery::warnings(const QString &key) const
{
    const std::optional<BoardConfig> record = m_collection.value(key);
    if (!record)
        return {};
    return boardWarnings(listed(key, *record), sameIp(key, *record), m_localAddresses);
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

void BoardDiscovery::refreshWarning(const QString &key)
{
    m_rows.setRowWarning(key, !warnings(key).isEmpty());
}

} // namespace vorlane
