#pragma once

#include "Messages.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace vorlane {

// One request over the direct link to one address, beside the session's own link: connects
// to TCP port 1461, sends the request and collects the one reply the board sends before it
// closes. Many run side by side, each on its own connection; none blocks, everything comes
// as signals from the event loop.
class DirectRequest : public QObject
{
    Q_OBJECT

public:
    explicit DirectRequest(QObject *parent = nullptr);
    ~DirectRequest() override;

    // Starts the request; a running one is given up first. With awaitReply, finished comes
    // with the whole reply, or empty once the connection fails, the board closes first or
    // timeoutMs have passed since the start. Without it (FIRS, which gets no answer), finished
    // comes once the request has gone out; the connection stays open until abort(), since a
    // board may take a closing link for a request that was given up.
    void start(const QHostAddress &address, const QByteArray &request, int timeoutMs,
               bool awaitReply = true, quint16 port = DirectPort);
    // Closes the connection; no signal follows.
    void abort();
    bool isRunning() const { return m_running; }
    QHostAddress address() const { return m_address; }

Q_SIGNALS:
    // sent: the request went out. reply: the board's whole message, empty when there is none.
    void finished(bool sent, const QByteArray &reply);

private:
    void onConnected();
    void onReadyRead();
    void end(const QByteArray &reply = {});

    QTcpSocket m_socket;
    QTimer m_deadline;
    QHostAddress m_address;
    QByteArray m_request;
    QByteArray m_reply;
    bool m_awaitReply = true;
    bool m_sent = false;
    bool m_running = false;
};

} // namespace vorlane
