#pragma once

#include <QString>
#include <cstdint>

namespace vorlane {

// What one echo brings back: status 0 for a reply, with its round-trip time and
// time-to-live; otherwise an IP status code (11010: nothing came back in time) or -1
// (nothing could be sent).
struct EchoReply
{
    std::int32_t status = -1;
    std::uint32_t roundTripMs = 0;
    std::uint8_t ttl = 0;
};

inline constexpr std::int32_t EchoStatusSuccess = 0;
inline constexpr std::int32_t EchoStatusTimedOut = 11010;
inline constexpr std::int32_t EchoStatusNotSent = -1;

// The 32 bytes that every echo request carries.
inline constexpr char EchoRequestData[] = "hello,kalvor ping test program!!";
inline constexpr int EchoTimeoutMs = 1000;

// One ICMP echo to a dotted-quad address (four decimal parts of 0 to 255, leading zeros
// read as decimal); blocks until the reply, an ICMP error about it, or the 1000 ms time-out.
// Fills reply and returns its status. Uses an unprivileged ICMP datagram socket where
// net.ipv4.ping_group_range admits the process's group, else a raw socket (CAP_NET_RAW);
// -1 without sending when the text is no such address, is 0.0.0.0 or 255.255.255.255, or
// neither socket can be opened.
std::int32_t SendEcho(const QString &address, EchoReply &reply);
// The user's name for an echo status.
QString EchoStatusText(std::int32_t status);
// The socket library needs no start on this platform: both report success.
bool StartSockets();
void StopSockets();

} // namespace vorlane
