#pragma once

#include "ping/EchoSocket.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace vorlane {

// One ICMP echo to a dotted-quad address (four decimal parts of 0 to 255, leading zeros
// read as decimal); blocks until the reply, an ICMP error about it, or the 1000 ms time-out.
// Fills reply and returns its status. Uses an unprivileged ICMP datagram socket where
// net.ipv4.ping_group_range admits the process's group, else a raw socket (CAP_NET_RAW),
// else through the ping helper (PingHelper.h); -1 without sending when the text is no such
// address, is 0.0.0.0 or 255.255.255.255, or none of the three can send.
std::int32_t SendEcho(const QString &address, EchoReply &reply);
// The parts shared by the blocking echo and EchoRequest, the one that waits in the event loop:
// the four bytes of an address an echo may go to (nothing for 0.0.0.0, 255.255.255.255 or a
// text that is no dotted address), an ICMP socket this process may open (-1: none, the
// helper echoes) and a request's identifier and sequence.
std::optional<std::array<std::uint8_t, 4>> EchoTarget(const QString &address);
int OpenIcmpSocket(IcmpSocketKind &kind);
struct EchoIds
{
    std::uint16_t identifier;
    std::uint16_t sequence;
};
EchoIds NewEchoIds();

// The user's name for an echo status.
QString EchoStatusText(std::int32_t status);

} // namespace vorlane
