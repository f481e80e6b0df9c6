/*
 * On Windows the echo uses the system ICMP service: send without an event blocks until the echo is
 * over, then reply reads its outcome.
 */
#include "IcmpEcho.h"
#include "SystemIcmpEcho.h"

namespace vorlane {

std::int32_t SendEcho(const QString &address, EchoReply &reply)
{
    reply = EchoReply{};
    const std::optional<std::array<std::uint8_t, 4>> bytes = EchoTarget(address);
    if (!bytes)
        return reply.status;
    SystemIcmpEcho echo;
    echo.send(*bytes);
    reply = echo.reply();
    return reply.status;
}

} // namespace vorlane
