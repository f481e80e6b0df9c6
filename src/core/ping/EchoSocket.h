#pragma once

// One ICMP echo on a socket that is already open. Plain C++ without Qt: the echo service
// and the ping helper (which holds CAP_NET_RAW) share it.

#include <chrono>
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

// One echo on an open ICMP socket, step by step, for a caller that waits on the socket
// itself (an event loop): send(), then readable() each time the socket has something, until
// isOver() or the time-out (millisecondsLeft() at 0). The identifier goes into raw requests
// only; the kernel sets a datagram socket's. The round-trip time counts from the construction.
class EchoExchange
{
public:
    EchoExchange(int fd, IcmpSocketKind kind, std::uint32_t target, std::uint16_t identifier,
                 std::uint16_t sequence);

    // Sends the request; false when that already ended the echo (a local error).
    bool send();
    // Takes what the socket holds, given poll's events for it (POLLIN, POLLERR); true once
    // the reply or an ICMP error about the request has come.
    bool readable(short events);
    bool isOver() const { return m_over; }
    // When the echo times out, and how many milliseconds are left until then.
    std::chrono::steady_clock::time_point deadline() const;
    int millisecondsLeft() const;
    // The outcome: until the echo is over, the time-out's.
    EchoReply reply() const;

private:
    void end(std::int32_t status, std::uint8_t ttl);

    int m_fd;
    IcmpSocketKind m_kind;
    std::uint32_t m_target;
    std::uint16_t m_identifier;
    std::uint16_t m_sequence;
    std::chrono::steady_clock::time_point m_start;
    bool m_over = false;
    EchoReply m_reply;
};

// Sends one echo request to target (an IPv4 address in network byte order) on fd, an open
// ICMP socket of that kind, and waits up to EchoTimeoutMs for the reply or an ICMP error
// about it: an EchoExchange waited for with poll.
EchoReply EchoOnSocket(int fd, IcmpSocketKind kind, std::uint32_t target, std::uint16_t identifier,
                       std::uint16_t sequence);

} // namespace vorlane
