#pragma once

#include "EchoSocket.h"

#include <QString>
#include <cstdint>

namespace vorlane {

// One ICMP echo to a dotted-quad address (four decimal parts of 0 to 255, leading zeros
// read as decimal); blocks until the reply, an ICMP error about it, or the 1000 ms time-out.
// Fills reply and returns its status. Uses an unprivileged ICMP datagram socket where
// net.ipv4.ping_group_range admits the process's group, else a raw socket (CAP_NET_RAW),
// else through the ping helper (PingHelper.h); -1 without sending when the text is no such
// address, is 0.0.0.0 or 255.255.255.255, or none of the three can send.
std::int32_t SendEcho(const QString &address, EchoReply &reply);
// The user's name for an echo status.
QString EchoStatusText(std::int32_t status);
// The socket library needs no start on this platform: both report success.
bool StartSockets();
void StopSockets();

} // namespace vorlane
