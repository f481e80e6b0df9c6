/*
 * Runs one echo per start: start bumps a generation and hands the target to the platform's
 * startEcho, and finish emits finished at most once, guarded by m_running; queued finishLater
 * calls left from an earlier start see a stale generation and do nothing.
 */
#include "EchoRequest.h"

#include "IcmpEcho.h"

namespace vorlane {

void EchoRequest::start(const QString &address)
{
    release(ReleaseLater);
    ++m_generation;
    m_running = true;
    const std::optional<std::array<std::uint8_t, 4>> bytes = EchoTarget(address);
    // An address EchoTarget cannot parse finishes with a default EchoReply (status -1, nothing
    // sent), delivered later from the event loop.
    if (!bytes) {
        finishLater({});
        return;
    }
    startEcho(*bytes);
}

void EchoRequest::timedOut()
{
    finish(outcomeSoFar());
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
    // From the system part's own signal: what sent it goes once that is over.
    release(ReleaseLater);
    Q_EMIT finished(reply);
}

void EchoRequest::release(Release when)
{
    m_timeout.stop();
    releaseEcho(when);
}

} // namespace vorlane
