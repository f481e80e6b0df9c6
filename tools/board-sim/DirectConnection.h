#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

namespace vorlane::sim {

class SimBoard;

// One connection to a board's port 1461: it carries one request, answered on the same
// connection, which the board then closes (unless told to keep it open). Owns the socket
// and deletes itself once the connection has ended.
class DirectConnection : public QObject
{
    Q_OBJECT

public:
    DirectConnection(QTcpSocket *socket, SimBoard *board);

private:
    void readRequest();
    void onDisconnected();
    void reply(const QByteArray &bytes);
    void writeRest(const QByteArray &rest);
    void finish();
    void logLine(QJsonObject line) const;

    QTcpSocket *m_socket;
    SimBoard *m_board;
    QByteArray m_buffer;
    bool m_answered = false;
    bool m_closing = false;
    QString m_peer;
};

} // namespace vorlane::sim
