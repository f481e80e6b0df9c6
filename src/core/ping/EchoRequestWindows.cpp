#include "EchoRequest.h"

#include "SystemIcmpEcho.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <QPointer>
#include <QWinEventNotifier>
#include <functional>
#include <utility>

namespace vorlane {
namespace {

// Past the service's own time-out, before the request's timer gives up on it.
constexpr int ServiceGraceMs = 500;

} // namespace

// One echo in the system's hands. The service writes into its buffer until the echo is over,
// whoever still waits for it: a request that lets go leaves it to end and delete itself.
class IcmpPendingEcho : public QObject
{
public:
    IcmpPendingEcho()
        : m_event(::CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
        m_notifier.setHandle(m_event);
        connect(&m_notifier, &QWinEventNotifier::activated, this, [this] {
            m_notifier.setEnabled(false);
            deleteLater();
            // Taken out first: the request lets go of this echo from inside the call.
            const std::function<void(const EchoReply &)> done = std::exchange(m_done, {});
            if (done)
                done(m_echo.reply());
        });
    }
    ~IcmpPendingEcho() override
    {
        if (m_event)
            ::CloseHandle(m_event);
    }

    // True when the echo goes on; otherwise it is over, and reply() says how.
    bool send(const std::array<std::uint8_t, 4> &target)
    {
        if (!m_event || !m_echo.send(target, m_event))
            return false;
        m_notifier.setEnabled(true);
        return true;
    }
    EchoReply reply() const { return m_echo.reply(); }
    void onDone(std::function<void(const EchoReply &)> done) { m_done = std::move(done); }

private:
    HANDLE m_event;
    SystemIcmpEcho m_echo;
    QWinEventNotifier m_notifier;
    std::function<void(const EchoReply &)> m_done;
};

struct EchoRequest::Private
{
    QPointer<IcmpPendingEcho> pending;
};

EchoRequest::EchoRequest(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    m_timeout.setSingleShot(true);
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &EchoRequest::timedOut);
}

EchoRequest::~EchoRequest()
{
    release(ReleaseNow);
}

void EchoRequest::startEcho(const std::array<std::uint8_t, 4> &target)
{
    auto *pending = new IcmpPendingEcho;
    if (!pending->send(target)) {
        finishLater(pending->reply());
        delete pending;
        return;
    }
    pending->onDone([this](const EchoReply &reply) { finish(reply); });
    d->pending = pending;
    // The service ends the echo at its own time-out; this one only stands in if it does not.
    m_timeout.start(EchoTimeoutMs + ServiceGraceMs);
}

EchoReply EchoRequest::outcomeSoFar() const
{
    EchoReply reply;
    reply.status = EchoStatusTimedOut;
    return reply;
}

void EchoRequest::releaseEcho(Release)
{
    // What the service still writes into stays with the pending echo until it is over.
    if (d->pending)
        d->pending->onDone({});
    d->pending.clear();
}

} // namespace vorlane
