#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QObject>
#include <QTcpSocket>

namespace vorlane::sim {

class SimBoard;

// One connection to a board's port 1470: a 4-byte length, high byte first, then that many
// bytes of firmware. Everything is recorded (length, prefix, segment sizes as received,
// SHA-256, optionally the bytes in a file); the board closes the connection once it has
// them all, unless its faults say otherwise. Owns the socket and deletes itself once the
// connection has ended.
class FirmwareConnection : public QObject
{
    Q_OBJECT

public:
    FirmwareConnection(QTcpSocket *socket, SimBoard *board, int uploadNumber);

private:
    void readStream();
    void consume(QByteArrayView data);
    void closeByBoard(bool reset);
    void onDisconnected();
    bool complete() const { return m_prefix.size() == 4 && m_received >= m_length; }
    QJsonObject summary() const;
    void logLine(QJsonObject line) const;

    QTcpSocket *m_socket;
    SimBoard *m_board;
    QByteArray m_prefix;
    quint32 m_length = 0;
    qint64 m_received = 0; // bytes after the prefix, up to the length
    qint64 m_excess = 0;   // bytes beyond the announced length
    qint64 m_total = 0;    // every byte taken from the connection
    QJsonArray m_segments;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QFile m_file;
    bool m_completeLogged = false;
    bool m_ended = false;
    QString m_closedBy;
    QString m_peer;
};

} // namespace vorlane::sim
