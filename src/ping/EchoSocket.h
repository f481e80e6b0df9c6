#pragma once

// One ICMP echo on a socket that is already open. Plain C++ without Qt: the echo service
// and the ping helper (which holds CAP_NET_RAW) share it.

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

enum class IcmpSocketKind
{
    // SOCK_DGRAM, IPPROTO_ICMP: unprivileged where net.ipv4.ping_group_range admits the group.
    Datagram,
    // SOCK_RAW, IPPROTO_ICMP: needs CAP_NET_RAW.
    Raw,
};

// Sends one echo request to target (an IPv4 address in network byte order) on fd, an open
// ICMP socket of that kind, and waits up to EchoTimeoutMs for the reply or an ICMP error
// about it. The identifier goes into raw requests only; the kernel sets a datagram
// socket's. The round-trip time counts from the call.
EchoReply EchoOnSocket(int fd, IcmpSocketKind kind, std::uint32_t target, std::uint16_t identifier,
                       std::uint16_t sequence);

} // namespace vorlane
