#include "DirectRequest.h"

namespace vorlane {

DirectRequest::DirectRequest(QObject *parent)
    : QObject(parent)
{
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] { end(); });
    connect(&m_socket, &QTcpSocket::connected, this, &DirectRequest::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &DirectRequest::onReadyRead);
    // Refused, unreachable, or closed by the board before a whole reply.
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_running && (m_awaitReply || !m_sent))
            end();
    });
}

DirectRequest::~DirectRequest()
{
    m_running = false;
    m_socket.disconnect(this);
    m_socket.abort();
}

void DirectRequest::start(const QHostAddress &address, const QByteArray &request, int timeoutMs,
                          bool awaitReply, quint16 port)
{
    abort();
    m_address = address;
    m_request = request;
    m_reply.clear();
    m_awaitReply = awaitReply;
    m_sent = false;
    m_running = true;
    m_deadline.start(std::max(timeoutMs, 1));
    m_socket.connectToHost(address, port);
}

void DirectRequest::abort()
{
    m_running = false;
    m_deadline.stop();
    m_socket.abort();
}

void DirectRequest::onConnected()
{
    m_socket.write(m_request);
    m_socket.flush();
    m_sent = true;
    if (!m_awaitReply) {
        m_deadline.stop();
        m_running = false;
        Q_EMIT finished(true, {});
    }
}

void DirectRequest::onReadyRead()
{
    if (!m_running || !m_awaitReply)
        return;
    // A reply may arrive in several segments: collect up to one whole message.
    m_reply.append(m_socket.readAll());
    if (m_reply.size() >= MessageSize)
        end(m_reply.first(MessageSize));
}

void DirectRequest::end(const QByteArray &reply)
{
    if (!m_running)
        return;
    m_running = false;
    m_deadline.stop();
    m_socket.abort();
    // A receiver may start another request on this object: the signal goes last.
    Q_EMIT finished(m_sent, reply);
}

} // namespace vorlane
