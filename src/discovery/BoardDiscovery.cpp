#include "BoardDiscovery.h"

namespace vorlane {

BoardDiscovery::BoardDiscovery(SessionState &session, BoardListRows &rows)
    : m_session(session)
    , m_rows(rows)
{}

void BoardDiscovery::BoardAdd(const BoardConfig &record)
{
    const QString key = record.macText();
    if (!m_collection.add(key, record))
        return; // answered twice: the first answer stays
    // The list was cleared by the search, so the index is at least 1 here; guard anyway
    // against a reply handed in before any search has run.
    if (m_session.nextRowIndex < 1)
        m_session.nextRowIndex = 1;
    m_rows.addRow(m_session.nextRowIndex, key);
    if (m_session.nextRowIndex == 1)
        ListBoards_FirstRowSelect();
    if (m_session.nextRowIndex < INT16_MAX)
        ++m_session.nextRowIndex;
}

void BoardDiscovery::BoardUpdate(const BoardConfig &record)
{
    if (record.mac() != m_session.currentRecord.mac())
        return;
    m_collection.remove(m_session.selectedBoardKey);
    if (!m_collection.add(m_session.selectedBoardKey, m_session.currentRecord))
        return;
    m_session.operationState = WriteDone;
}

void BoardDiscovery::BoardRemove()
{
    m_session.boardSelected = false;
    for (int i = 1; i < m_session.nextRowIndex; ++i)
        m_collection.remove(m_rows.rowKey(i));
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
    return true;
}

} // namespace vorlane
