#include "EchoSocket.h"

// netinet/in.h first: the kernel's ICMP header then leaves the libc types alone.
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>

namespace vorlane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t IcmpHeaderSize = 8;
constexpr std::size_t RequestDataSize = sizeof(EchoRequestData) - 1;
static_assert(RequestDataSize == 32);
constexpr std::size_t RequestSize = IcmpHeaderSize + RequestDataSize;
constexpr std::size_t IpHeaderMinSize = 20;

using Request = std::array<unsigned char, RequestSize>;

std::uint16_t read16(const unsigned char *bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

void write16(unsigned char *bytes, std::uint16_t value)
{
    bytes[0] = static_cast<unsigned char>(value >> 8);
    bytes[1] = static_cast<unsigned char>(value & 0xff);
}

// The Internet checksum (RFC 1071) of an even number of bytes.
std::uint16_t internetChecksum(const unsigned char *bytes, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += read16(bytes + i);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xffff);
}

Request makeRequest(std::uint16_t identifier, std::uint16_t sequence)
{
    Request request{};
    request[0] = ICMP_ECHO;
    request[1] = 0;
    write16(request.data() + 4, identifier);
    write16(request.data() + 6, sequence);
    std::memcpy(request.data() + IcmpHeaderSize, EchoRequestData, RequestDataSize);
    write16(request.data() + 2, internetChecksum(request.data(), request.size()));
    return request;
}

// One datagram taken with recvmsg: its bytes, the sender's address and the message header
// that points at them and at room for the ancillary data.
template <std::size_t DataSize, std::size_t ControlSize> class Received
{
public:
    Received()
    {
        message.msg_name = &sender;
        message.msg_namelen = sizeof(sender);
        message.msg_iov = &m_vector;
        message.msg_iovlen = 1;
        message.msg_control = m_control.data();
        message.msg_controllen = m_control.size();
    }
    Received(const Received &) = delete;
    Received &operator=(const Received &) = delete;

    std::array<unsigned char, DataSize> data{};
    sockaddr_in sender{};
    msghdr message{};

private:
    iovec m_vector{data.data(), data.size()};
    alignas(cmsghdr) std::array<char, ControlSize> m_control{};
};

// The IP status code of an ICMP error message; nothing for ICMP that is no error of ours
// (a redirect, for instance), which the caller ignores.
std::optional<std::int32_t> statusOfIcmpError(unsigned type, unsigned code)
{
    switch (type) {
    case ICMP_DEST_UNREACH:
        switch (code) {
        case ICMP_NET_UNREACH:
        case ICMP_NET_UNKNOWN:
        case ICMP_NET_ANO:
        case ICMP_NET_UNR_TOS:
            return 11002;
        case ICMP_PROT_UNREACH:
            return 11004;
        case ICMP_PORT_UNREACH:
            return 11005;
        case ICMP_FRAG_NEEDED:
            return 11009;
        case ICMP_SR_FAILED:
            return 11012;
        default: // the host codes, prohibitions included
            return 11003;
        }
    case ICMP_SOURCE_QUENCH:
        return 11016;
    case ICMP_TIME_EXCEEDED:
        return code == ICMP_EXC_FRAGTIME ? 11014 : 11013;
    case ICMP_PARAMETERPROB:
        return 11015;
    default:
        return std::nullopt;
    }
}

// The IP status code of a request that the local stack refused or lost.
std::int32_t statusOfLocalError(int error)
{
    switch (error) {
    case ENETUNREACH:
        return 11002;
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return 11003;
    case EMSGSIZE:
        return 11009;
    case ENOBUFS:
    case ENOMEM:
    case EAGAIN:
        return 11006;
    case EACCES: // a broadcast address, or a route that prohibits the destination
    case EPERM:
        return 11018;
    default:
        return 11050;
    }
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::uint32_t millisecondsSince(Clock::time_point start)
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

sockaddr_in socketAddress(in_addr_t address)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    return to;
}

ssize_t sendRequest(int fd, const Request &request, in_addr_t address)
{
    const sockaddr_in to = socketAddress(address);
    ssize_t sent;
    do {
        sent = ::sendto(fd, request.data(), request.size(), 0,
                        reinterpret_cast<const sockaddr *>(&to), sizeof(to));
    } while (sent < 0 && errno == EINTR);
    return sent;
}

// What one pass over the socket found.
struct Outcome
{
    bool done = false;
    std::int32_t status = EchoStatusTimedOut;
    std::uint8_t ttl = 0;
};

// Waits for readable data or a queued error until the deadline; false when time ran out.
bool waitForSocket(int fd, Clock::time_point deadline, short &events)
{
    for (;;) {
        const int left = millisecondsUntil(deadline);
        if (left == 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        events = entry.revents;
        return true;
    }
}

// A datagram ICMP socket ("ping socket"): the kernel writes the identifier (the socket's
// port) and the checksum, hands over replies without the IP header, and queues ICMP errors
// about our request on the socket's error queue.
class DatagramEcho
{
public:
    DatagramEcho(int fd, in_addr_t address, std::uint16_t identifier, std::uint16_t sequence)
        : m_fd(fd)
        , m_address(address)
        , m_identifier(identifier)
        , m_sequence(sequence)
    {}

    // Sends the request; the outcome when that already ends the echo. The kernel gives
    // the request the socket's port as its identifier, which replies then carry.
    std::optional<Outcome> send(std::uint16_t &identifier)
    {
        const int on = 1;
        ::setsockopt(m_fd, SOL_IP, IP_RECVERR, &on, sizeof(on));
        ::setsockopt(m_fd, SOL_IP, IP_RECVTTL, &on, sizeof(on));
        if (sendRequest(m_fd, makeRequest(0, m_sequence), m_address) < 0)
            return Outcome{true, statusOfLocalError(errno), 0};
        sockaddr_in local{};
        socklen_t localSize = sizeof(local);
        if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &localSize) < 0)
            return Outcome{true, 11050, 0};
        identifier = ntohs(local.sin_port);
        return std::nullopt;
    }

    // What the socket holds, given poll's events for it.
    Outcome step(short events)
    {
        if (events & POLLERR) {
            if (const Outcome error = readError(); error.done)
                return error;
        }
        if (events & (POLLIN | POLLERR)) {
            if (const Outcome reply = readReply(); reply.done)
                return reply;
        }
        return {};
    }

private:
    Outcome readError()
    {
        Received<576, 512> in;
        auto &data = in.data;
        const sockaddr_in &origin = in.sender;
        msghdr &message = in.message;
        const ssize_t size = ::recvmsg(m_fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (size < 0)
            return {};
        // The data is our request as it left; a different sequence is an older echo.
        if (static_cast<std::size_t>(size) >= IcmpHeaderSize &&
            read16(data.data() + 6) != m_sequence)
            return {};
        if (message.msg_namelen >= sizeof(origin) && origin.sin_addr.s_addr != m_address)
            return {};
        for (cmsghdr *entry = CMSG_FIRSTHDR(&message); entry;
             entry = CMSG_NXTHDR(&message, entry)) {
            if (entry->cmsg_level != SOL_IP || entry->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err error{};
            std::memcpy(&error, CMSG_DATA(entry), sizeof(error));
            if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
                if (const auto status = statusOfIcmpError(error.ee_type, error.ee_code))
                    return {true, *status, 0};
            } else if (error.ee_origin == SO_EE_ORIGIN_LOCAL) {
                return {true, statusOfLocalError(static_cast<int>(error.ee_errno)), 0};
            }
        }
        return {};
    }

    Outcome readReply()
    {
        Received<2048, 256> in;
        auto &data = in.data;
        const sockaddr_in &from = in.sender;
        msghdr &message = in.message;
        // A pending socket error comes back here once as -1; the error queue holds its
        // details, so it is simply passed over.
        const ssize_t size = ::recvmsg(m_fd, &message, MSG_DONTWAIT);
        if (size < static_cast<ssize_t>(IcmpHeaderSize))
            return {};
        if (from.sin_addr.s_addr != m_address || data[0] != ICMP_ECHOREPLY ||
            read16(data.data() + 4) != m_identifier || read16(data.data() + 6) != m_sequence)
            return {};
        std::uint8_t ttl = 0;
        for (cmsghdr *entry = CMSG_FIRSTHDR(&message); entry;
             entry = CMSG_NXTHDR(&message, entry)) {
            if (entry->cmsg_level == SOL_IP && entry->cmsg_type == IP_TTL) {
                int value = 0;
                std::memcpy(&value, CMSG_DATA(entry), sizeof(value));
                ttl = static_cast<std::uint8_t>(value);
            }
        }
        return {true, EchoStatusSuccess, ttl};
    }

    int m_fd;
    in_addr_t m_address;
    std::uint16_t m_identifier = 0;
    std::uint16_t m_sequence = 0;
};

// A raw ICMP socket: sees every ICMP message that reaches this host, IP header included,
// so replies and errors are matched to our request by identifier and sequence.
class RawEcho
{
public:
    RawEcho(int fd, in_addr_t address, std::uint16_t identifier, std::uint16_t sequence)
        : m_fd(fd)
        , m_address(address)
        , m_identifier(identifier)
        , m_sequence(sequence)
    {}

    // Sends the request; the outcome when that already ends the echo.
    std::optional<Outcome> send()
    {
        // Only replies and the error types can concern us; let the kernel drop the rest.
        icmp_filter filter{};
        filter.data =
            ~((1U << ICMP_ECHOREPLY) | (1U << ICMP_DEST_UNREACH) | (1U << ICMP_SOURCE_QUENCH) |
              (1U << ICMP_TIME_EXCEEDED) | (1U << ICMP_PARAMETERPROB));
        ::setsockopt(m_fd, SOL_RAW, ICMP_FILTER, &filter, sizeof(filter));
        if (sendRequest(m_fd, makeRequest(m_identifier, m_sequence), m_address) < 0)
            return Outcome{true, statusOfLocalError(errno), 0};
        return std::nullopt;
    }

    // What the socket holds: one message at most.
    Outcome step() { return readOne(); }

private:
    // The IP header's length when bytes hold an IPv4 packet of ICMP, else 0.
    static std::size_t icmpOffset(const unsigned char *bytes, std::size_t size)
    {
        if (size < IpHeaderMinSize || (bytes[0] >> 4) != 4 || bytes[9] != IPPROTO_ICMP)
            return 0;
        const std::size_t headerSize = static_cast<std::size_t>(bytes[0] & 0x0f) * 4;
        return headerSize >= IpHeaderMinSize && headerSize + IcmpHeaderSize <= size ? headerSize
                                                                                    : 0;
    }

    static in_addr_t addressAt(const unsigned char *bytes)
    {
        in_addr_t address;
        std::memcpy(&address, bytes, sizeof(address));
        return address;
    }

    bool isOurRequest(const unsigned char *icmp) const
    {
        return icmp[0] == ICMP_ECHO && read16(icmp + 4) == m_identifier &&
               read16(icmp + 6) == m_sequence;
    }

    Outcome readOne()
    {
        std::array<unsigned char, 2048> data{};
        // A pending socket error (set by a hard ICMP error) comes back once as -1; the
        // ICMP message itself follows as data.
        const ssize_t received = ::recv(m_fd, data.data(), data.size(), MSG_DONTWAIT);
        if (received <= 0)
            return {};
        const auto size = static_cast<std::size_t>(received);
        const std::size_t offset = icmpOffset(data.data(), size);
        if (offset == 0)
            return {};
        const unsigned char *icmp = data.data() + offset;
        const unsigned type = icmp[0];
        if (type == ICMP_ECHOREPLY) {
            // Source address at byte 12 of the IP header, time-to-live at byte 8.
            if (addressAt(data.data() + 12) != m_address || read16(icmp + 4) != m_identifier ||
                read16(icmp + 6) != m_sequence)
                return {};
            return {true, EchoStatusSuccess, data[8]};
        }
        // An error quotes the offending IP header (destination at byte 16) and at least the
        // 8 bytes after it: our request's ICMP header.
        const unsigned char *quoted = icmp + IcmpHeaderSize;
        const std::size_t quotedSize = size - offset - IcmpHeaderSize;
        const std::size_t quotedOffset = icmpOffset(quoted, quotedSize);
        if (quotedOffset == 0 || addressAt(quoted + 16) != m_address ||
            !isOurRequest(quoted + quotedOffset))
            return {};
        if (const auto status = statusOfIcmpError(type, icmp[1]))
            return {true, *status, 0};
        return {};
    }

    int m_fd;
    in_addr_t m_address;
    std::uint16_t m_identifier = 0;
    std::uint16_t m_sequence = 0;
};

} // namespace

EchoExchange::EchoExchange(int fd, IcmpSocketKind kind, std::uint32_t target,
                           std::uint16_t identifier, std::uint16_t sequence)
    : m_fd(fd)
    , m_kind(kind)
    , m_target(target)
    , m_identifier(identifier)
    , m_sequence(sequence)
    , m_start(Clock::now())
{
    m_reply.status = EchoStatusTimedOut;
}

bool EchoExchange::send()
{
    const std::optional<Outcome> failed =
        m_kind == IcmpSocketKind::Datagram
            ? DatagramEcho(m_fd, m_target, m_identifier, m_sequence).send(m_identifier)
            : RawEcho(m_fd, m_target, m_identifier, m_sequence).send();
    if (failed)
        end(failed->status, failed->ttl);
    return !m_over;
}

bool EchoExchange::readable(short events)
{
    if (m_over)
        return true;
    const Outcome outcome =
        m_kind == IcmpSocketKind::Datagram
            ? DatagramEcho(m_fd, m_target, m_identifier, m_sequence).step(events)
            : RawEcho(m_fd, m_target, m_identifier, m_sequence).step();
    if (outcome.done)
        end(outcome.status, outcome.ttl);
    return m_over;
}

Clock::time_point EchoExchange::deadline() const
{
    return m_start + std::chrono::milliseconds(EchoTimeoutMs);
}

int EchoExchange::millisecondsLeft() const
{
    return m_over ? 0 : millisecondsUntil(deadline());
}

EchoReply EchoExchange::reply() const
{
    return m_reply;
}

void EchoExchange::end(std::int32_t status, std::uint8_t ttl)
{
    m_over = true;
    m_reply.status = status;
    if (status == EchoStatusSuccess) {
        m_reply.roundTripMs = millisecondsSince(m_start);
        m_reply.ttl = ttl;
    }
}

EchoReply EchoOnSocket(int fd, IcmpSocketKind kind, std::uint32_t target, std::uint16_t identifier,
                       std::uint16_t sequence)
{
    EchoExchange echo(fd, kind, target, identifier, sequence);
    if (echo.send()) {
        short events = 0;
        while (!echo.isOver() && waitForSocket(fd, echo.deadline(), events))
            echo.readable(events);
    }
    return echo.reply();
}

} // namespace vorlane
