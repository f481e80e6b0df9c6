#pragma once

#include "BoardSetup.h"
#include "SimContext.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUdpSocket>

namespace vorlane::sim {

class SimBoard;

// All boards of one simulator process. In the lab it also holds the socket on
// 0.0.0.0:1460 that takes broadcast requests for every board: a socket bound to a board's
// own address never sees a datagram sent to 255.255.255.255. Several simulator processes
// can run side by side; they share the port.
class BoardSim : public QObject
{
    Q_OBJECT

public:
    BoardSim(const QList<BoardSetup> &boards, const SimContext &context, QObject *parent = nullptr);

    // Binds every socket. False, with the reason, when one cannot be had.
    bool start(QString *error);
    qsizetype boardCount() const { return m_boards.size(); }

private:
    void readBroadcasts();

    SimContext m_context;
    QList<SimBoard *> m_boards;
    QHash<quint32, SimBoard *> m_byAddress;
    QUdpSocket m_broadcast;
};

} // namespace vorlane::sim
