#pragma once

#include "BoardDiscovery.h"
#include "KeyOnlyRows.h"
#include "protocol/SessionState.h"

#include <QObject>

namespace vorlane {

class RangeSweep;

// The boards that the last search of address ranges found, with their origins ("direto"),
// kept beside the board list for what works on boards beyond the broadcast's reach: the
// commissioning window offers them too.
class RangeFindings : public QObject
{
    Q_OBJECT

public:
    explicit RangeFindings(QObject *parent = nullptr);
    ~RangeFindings() override;

    // Takes the boards of each sweep the given one starts from now on, each new sweep in
    // place of the last.
    void follow(RangeSweep &sweep);

    void clear();
    void add(const BoardConfig &record, const ReplyOrigin &origin);
    // The record a board confirmed since (the commissioning window), and the address it now
    // answers at. False when not kept.
    bool storeConfirmed(const BoardConfig &record);

    bool isEmpty() const { return m_discovery.collection().count() == 0; }
    // In answer order.
    QList<ListedBoard> boards() const { return m_discovery.listedBoards(); }
    BoardOrigin origin(const QString &key) const { return m_discovery.origin(key); }

private:
    SessionState m_session;
    KeyOnlyRows m_rows;
    BoardDiscovery m_discovery;
};

// The listed boards, then the boards found only by ranges: a board found both ways once,
// as listed.
QList<ListedBoard> withRangeBoards(QList<ListedBoard> listed, const QList<ListedBoard> &ranged);

} // namespace vorlane
