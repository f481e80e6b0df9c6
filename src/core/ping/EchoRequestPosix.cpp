#include "EchoRequest.h"
#include "IcmpEcho.h"
#include "PingHelper.h"

#include <QProcess>
#include <QSocketNotifier>
#include <cstring>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace vorlane {

// An ICMP socket this process may open, waited on with a notifier; else the ping helper's
// process.
struct EchoRequest::Private
{
    int fd = -1;
    std::optional<EchoExchange> exchange;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QProcess> helper;
    QTimer errorQueue;
    static constexpr int ErrorQueueCheckMs = 5;

    void socketActivity(EchoRequest &request);
};

void EchoRequest::Private::socketActivity(EchoRequest &request)
{
    if (!exchange)
        return;
    // The notifier says only that something is there: a reply, or an error on the queue.
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0)
        return;
    if (exchange->readable(entry.revents))
        request.finish(exchange->reply());
}

EchoRequest::EchoRequest(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    m_timeout.setSingleShot(true);
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &EchoRequest::timedOut);
    // A read notifier wakes for data only. An ICMP error about a datagram socket's request
    // waits on the socket's error queue, which poll reports as POLLERR alone, and the event
    // dispatcher does not hand that to the notifier: look for it every few milliseconds.
    d->errorQueue.setInterval(Private::ErrorQueueCheckMs);
    connect(&d->errorQueue, &QTimer::timeout, this, [this] { d->socketActivity(*this); });
}

EchoRequest::~EchoRequest()
{
    release(ReleaseNow);
}

void EchoRequest::startEcho(const std::array<std::uint8_t, 4> &bytes)
{
    std::uint32_t target;
    std::memcpy(&target, bytes.data(), sizeof(target));
    IcmpSocketKind kind = IcmpSocketKind::Datagram;
    d->fd = OpenIcmpSocket(kind);
    if (d->fd < 0) {
        d->helper = std::make_unique<QProcess>();
        connect(d->helper.get(), &QProcess::finished, this, [this] {
            if (d->helper)
                finish(EchoHelperReport(*d->helper));
        });
        connect(d->helper.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                finishLater({});
        });
        if (!StartEchoHelper(*d->helper, bytes)) {
            finishLater({});
            return;
        }
        m_timeout.start(HelperWaitMs);
        return;
    }
    const EchoIds ids = NewEchoIds();
    d->exchange.emplace(d->fd, kind, target, ids.identifier, ids.sequence);
    if (!d->exchange->send()) {
        finishLater(d->exchange->reply());
        return;
    }
    d->notifier = std::make_unique<QSocketNotifier>(d->fd, QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this,
            [this] { d->socketActivity(*this); });
    if (kind == IcmpSocketKind::Datagram)
        d->errorQueue.start();
    m_timeout.start(d->exchange->millisecondsLeft());
}

EchoReply EchoRequest::outcomeSoFar() const
{
    // The exchange's outcome before it is over is the time-out's; a helper that has not
    // answered in time reports nothing.
    return d->exchange ? d->exchange->reply() : EchoReply{};
}

void EchoRequest::releaseEcho(Release when)
{
    d->errorQueue.stop();
    if (d->notifier) {
        d->notifier->setEnabled(false);
        if (when == ReleaseLater)
            d->notifier.release()->deleteLater();
        d->notifier.reset();
    }
    d->exchange.reset();
    if (d->fd >= 0) {
        ::close(d->fd);
        d->fd = -1;
    }
    if (d->helper) {
        d->helper->disconnect(this);
        if (d->helper->state() != QProcess::NotRunning)
            d->helper->kill(); // its destructor waits for it
        if (when == ReleaseLater)
            d->helper.release()->deleteLater();
        d->helper.reset();
    }
}

} // namespace vorlane
