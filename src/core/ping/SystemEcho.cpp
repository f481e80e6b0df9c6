/*
 * Gives an EchoService either the blocking SendEcho or one reused EchoRequest whose finished
 * signal hands the status to answered.
 */
#include "SystemEcho.h"

#include "EchoRequest.h"
#include "IcmpEcho.h"

namespace vorlane {

SystemEcho::SystemEcho(Mode mode)
    : m_mode(mode)
{}

SystemEcho::~SystemEcho() = default;

void SystemEcho::sendEcho(const QString &address, std::function<void(std::int32_t)> answered)
{
    if (m_mode == Mode::Blocking) {
        EchoReply reply;
        answered(SendEcho(address, reply));
        return;
    }
    if (!m_request)
        m_request = std::make_unique<EchoRequest>();
    // Only the latest answered stays connected, so one from an earlier sendEcho never runs on a
    // later finished signal.
    QObject::disconnect(m_request.get(), &EchoRequest::finished, nullptr, nullptr);
    QObject::connect(
        m_request.get(), &EchoRequest::finished, m_request.get(),
        [answered = std::move(answered)](const EchoReply &reply) { answered(reply.status); });
    m_request->start(address);
}

} // namespace vorlane
