#include "EchoRequest.h"

#include "IcmpEcho.h"
#include "PingHelper.h"

#include <QProcess>
#include <QSocketNotifier>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace vorlane {

EchoRequest::EchoRequest(QObject *parent)
    : QObject(parent)
{
    m_timeout.setSingleShot(true);
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &EchoRequest::timedOut);
    // A read notifier wakes for data only. An ICMP error about a datagram socket's request
    // waits on the socket's error queue, which poll reports as POLLERR alone, and the event
    // dispatcher does not hand that to the notifier: look for it every few milliseconds.
    m_errorQueue.setInterval(ErrorQueueCheckMs);
    connect(&m_errorQueue, &QTimer::timeout, this, &EchoRequest::socketActivity);
}

EchoRequest::~EchoRequest()
{
    release(ReleaseNow);
}

void EchoRequest::start(const QString &address)
{
    release(ReleaseLater);
    ++m_generation;
    m_running = true;
    const std::optional<std::array<std::uint8_t, 4>> bytes = EchoTarget(address);
    if (!bytes) {
        finishLater({});
        return;
    }
    std::uint32_t target;
    std::memcpy(&target, bytes->data(), sizeof(target));
    IcmpSocketKind kind = IcmpSocketKind::Datagram;
    m_fd = OpenIcmpSocket(kind);
    if (m_fd < 0) {
        m_helper = std::make_unique<QProcess>();
        connect(m_helper.get(), &QProcess::finished, this, &EchoRequest::helperFinished);
        connect(m_helper.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                finishLater({});
        });
        if (!StartEchoHelper(*m_helper, *bytes)) {
            finishLater({});
            return;
        }
        m_timeout.start(HelperWaitMs);
        return;
    }
    const EchoIds ids = NewEchoIds();
    m_exchange.emplace(m_fd, kind, target, ids.identifier, ids.sequence);
    if (!m_exchange->send()) {
        finishLater(m_exchange->reply());
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &EchoRequest::socketActivity);
    if (kind == IcmpSocketKind::Datagram)
        m_errorQueue.start();
    m_timeout.start(m_exchange->millisecondsLeft());
}

void EchoRequest::socketActivity()
{
    if (!m_exchange)
        return;
    // The notifier says only that something is there: a reply, or an error on the queue.
    pollfd entry{m_fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0)
        return;
    if (m_exchange->readable(entry.revents))
        finish(m_exchange->reply());
}

void EchoRequest::helperFinished()
{
    if (m_helper)
        finish(EchoHelperReport(*m_helper));
}

void EchoRequest::timedOut()
{
    // The exchange's outcome before it is over is the time-out's; a helper that has not
    // answered in time reports nothing.
    finish(m_exchange ? m_exchange->reply() : EchoReply{});
}

void EchoRequest::finishLater(const EchoReply &reply)
{
    QMetaObject::invokeMethod(
        this,
        [this, reply, generation = m_generation] {
            if (generation == m_generation)
                finish(reply);
        },
        Qt::QueuedConnection);
}

void EchoRequest::finish(const EchoReply &reply)
{
    if (!m_running)
        return;
    m_running = false;
    // From the notifier's or the process's own signal: they go once that is over.
    release(ReleaseLater);
    Q_EMIT finished(reply);
}

void EchoRequest::release(Release when)
{
    m_timeout.stop();
    m_errorQueue.stop();
    if (m_notifier) {
        m_notifier->setEnabled(false);
        if (when == ReleaseLater)
            m_notifier.release()->deleteLater();
        m_notifier.reset();
    }
    m_exchange.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_helper) {
        m_helper->disconnect(this);
        if (m_helper->state() != QProcess::NotRunning)
            m_helper->kill(); // its destructor waits for it
        if (when == ReleaseLater)
            m_helper.release()->deleteLater();
        m_helper.reset();
    }
}

} // namespace vorlane
