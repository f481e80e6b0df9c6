#include "BoardSim.h"

#include "SimBoard.h"
#include "net/SocketOptions.h"
#include "protocol/Messages.h"

#include <QNetworkDatagram>

namespace vorlane::sim {
namespace {

// The MAC of the record a SETT or FIRS carries; nullopt for any other request.
std::optional<MacBytes> addresseeOf(const QByteArray &request)
{
    const QByteArrayView tag =
        QByteArrayView(request).first(std::min<qsizetype>(request.size(), TagSize));
    if (tag != QByteArrayView(Tag::SETT, TagSize) && tag != QByteArrayView(Tag::FIRS, TagSize))
        return std::nullopt;
    const auto record = BoardConfig::fromBytes(QByteArrayView(request).sliced(TagSize));
    if (!record)
        return std::nullopt;
    return record->mac();
}

} // namespace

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
    // Every broadcast reaches every board through this one socket: a burst of requests for
    // a thousand boards must not overflow the system's default buffer. SO_RCVBUFFORCE works
    // in the lab's namespace, where the simulator holds the network capability.
    if (!m_context.loopbackOnly) {
        EnlargeReceiveBuffer(m_broadcast, 4 * 1024 * 1024);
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
        const std::optional<MacBytes> addressee =
            m_context.quietOthers ? addresseeOf(datagram.data()) : std::nullopt;
        for (SimBoard *board : std::as_const(m_boards)) {
            if (!addressee || board->mac() == *addressee || board->faults().foreignSetc)
                board->receiveDatagram(datagram.data(), sender, port, to);
        }
    }
}

} // namespace vorlane::sim
