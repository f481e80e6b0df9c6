#include "BoardSim.h"

#include "SimBoard.h"
#include "protocol/Messages.h"

#include <QNetworkDatagram>

namespace vorlane::sim {

BoardSim::BoardSim(const QList<BoardSetup> &boards, const SimContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    for (const BoardSetup &setup : boards) {
        auto *board = new SimBoard(setup, m_context, this);
        m_boards.append(board);
        m_byAddress.insert(setup.address.toIPv4Address(), board);
        connect(board, &SimBoard::moved, this, [this, board](quint32 from, quint32 to) {
            m_byAddress.remove(from);
            m_byAddress.insert(to, board);
        });
    }
    connect(&m_broadcast, &QUdpSocket::readyRead, this, &BoardSim::readBroadcasts);
}

bool BoardSim::start(QString *error)
{
    if (!m_context.loopbackOnly &&
        !m_broadcast.bind(QHostAddress::AnyIPv4, BoardUdpPort,
                          QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        *error = QStringLiteral("0.0.0.0: UDP port 1460: %1").arg(m_broadcast.errorString());
        return false;
    }
    for (SimBoard *board : std::as_const(m_boards)) {
        if (!board->bindAll(error))
            return false;
    }
    return true;
}

void BoardSim::readBroadcasts()
{
    while (m_broadcast.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_broadcast.receiveDatagram();
        if (!datagram.isValid())
            continue;
        const QHostAddress to = datagram.destinationAddress();
        const auto sender = datagram.senderAddress();
        const auto port = static_cast<quint16>(datagram.senderPort());
        // Sent to one board's address: that board alone; a broadcast (or a datagram whose
        // destination the system did not tell): every board; anything else: nobody.
        const quint32 target = to.toIPv4Address();
        if (SimBoard *board = m_byAddress.value(target)) {
            board->receiveDatagram(datagram.data(), sender, port, to);
            continue;
        }
        if (!to.isNull() && (target & 0xFFu) != 0xFFu)
            continue;
        for (SimBoard *board : std::as_const(m_boards))
            board->receiveDatagram(datagram.data(), sender, port, to);
    }
}

} // namespace vorlane::sim
