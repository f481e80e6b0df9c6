#pragma once

#include "protocol/Messages.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace vorlane {

// One firmware stream to a board's port 1470, on timers: the length prefix, a pause, then
// the image in chunks with a pause after each, with the window's sizes and pauses. It never
// blocks and never lets events run from inside a call, so many streams go on side by side
// on one thread. The stream is whole once every byte has been handed over; it ends when the
// board closes the connection after that, or when the window's wait for that close is over.
// A close, a connection error or an image too large for the prefix before that fails it.
class FirmwareStream : public QObject
{
    Q_OBJECT

public:
    enum class Result
    {
        Running,
        Done,
        Failed,
    };

    explicit FirmwareStream(QObject *parent = nullptr);
    ~FirmwareStream() override;

    // Connects to address:port and streams image once connected. Returns at once; finished
    // comes from the event loop. The bytes are the caller's, read once: many streams share
    // them.
    void start(const QString &address, const QByteArray &image, quint16 port = FirmwarePort);
    // Ends the stream without a result signal; what was sent stays sent.
    void abort();

    Result result() const { return m_result; }
    qint64 sent() const { return m_sent; }
    qint64 total() const { return m_length; }

Q_SIGNALS:
    // Bytes of the image handed over so far, of total.
    void progress(qint64 sent, qint64 total);
    void finished(vorlane::FirmwareStream::Result result);

private:
    void connected();
    void sendNext();
    void boardClosed();
    void socketError(QAbstractSocket::SocketError error);
    bool send(const QByteArray &bytes);
    void finish(Result result);

    QTcpSocket m_socket;
    QByteArray m_image;
    QTimer m_pause;
    QTimer m_endWait;
    qint64 m_length = 0;
    qint64 m_sent = 0;
    bool m_handedOver = false;
    Result m_result = Result::Running;
};

} // namespace vorlane
