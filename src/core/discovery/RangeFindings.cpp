/*
 * Keeps the boards a range sweep finds in a discovery of its own, with its own session and rows,
 * apart from the main list. Following a sweep clears it on each start and lists each board found.
 * withRangeBoards appends the swept boards whose MAC the main list lacks.
 */
#include "RangeFindings.h"

#include "RangeSweep.h"

#include <QSet>

namespace vorlane {

RangeFindings::RangeFindings(QObject *parent)
    : QObject(parent)
    , m_discovery(m_session, m_rows)
{}

RangeFindings::~RangeFindings() = default;

void RangeFindings::follow(RangeSweep &sweep)
{
    connect(&sweep, &RangeSweep::started, this, &RangeFindings::clear);
    connect(&sweep, &RangeSweep::boardFound, this, &RangeFindings::add);
}

void RangeFindings::clear()
{
    m_discovery.BoardRemove();
}

bool RangeFindings::storeConfirmed(const BoardConfig &record)
{
    if (!m_discovery.storeConfirmed(record))
        return false;
    // A later request must not go to the address the board has left, which another board
    // may take.
    m_discovery.moveDirectAddress(record.macText(),
                                  QHostAddress(record.addressText(BoardConfig::Field::IP)));
    return true;
}

void RangeFindings::add(const BoardConfig &record, const ReplyOrigin &origin)
{
    m_discovery.BoardAdd(record, origin);
}

QList<ListedBoard> withRangeBoards(QList<ListedBoard> listed, const QList<ListedBoard> &ranged)
{
    QSet<QString> keys;
    for (const ListedBoard &board : std::as_const(listed))
        keys.insert(board.key);
    // A key already listed keeps the listed entry, and the remaining ranged boards follow the
    // listed ones in their own order.
    for (const ListedBoard &board : ranged) {
        if (!keys.contains(board.key))
            listed << board;
    }
    return listed;
}

} // namespace vorlane
