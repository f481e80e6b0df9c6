#include "IcmpEcho.h"

#include "PingHelper.h"
#include "net/DottedAddress.h"

#include <QRandomGenerator>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlane {
namespace {

// One socket, closed when the echo returns.
class SocketHandle
{
public:
    explicit SocketHandle(int fd)
        : m_fd(fd)
    {}
    ~SocketHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<std::array<std::uint8_t, 4>> EchoTarget(const QString &address)
{
    const std::optional<std::array<std::uint8_t, 4>> bytes = ParseDottedAddress(address);
    if (!bytes)
        return std::nullopt;
    std::uint32_t target;
    std::memcpy(&target, bytes->data(), sizeof(target));
    if (target == 0 || target == 0xffffffffU)
        return std::nullopt;
    return bytes;
}

int OpenIcmpSocket(IcmpSocketKind &kind)
{
    // Unprivileged where net.ipv4.ping_group_range admits our group; else a raw socket when
    // this process has CAP_NET_RAW (root); else none, and the helper that holds it echoes,
    // so that the windows themselves never need a capability.
    if (const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP); fd >= 0) {
        kind = IcmpSocketKind::Datagram;
        return fd;
    }
    kind = IcmpSocketKind::Raw;
    return ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
}

EchoIds NewEchoIds()
{
    auto *random = QRandomGenerator::system();
    return {static_cast<std::uint16_t>(random->bounded(0x10000U)),
            static_cast<std::uint16_t>(random->bounded(0x10000U))};
}

std::int32_t SendEcho(const QString &address, EchoReply &reply)
{
    reply = EchoReply{};
    const std::optional<std::array<std::uint8_t, 4>> bytes = EchoTarget(address);
    if (!bytes)
        return reply.status;
    std::uint32_t target;
    std::memcpy(&target, bytes->data(), sizeof(target));
    IcmpSocketKind kind = IcmpSocketKind::Datagram;
    if (const SocketHandle socket(OpenIcmpSocket(kind)); socket.fd() >= 0) {
        const EchoIds ids = NewEchoIds();
        reply = EchoOnSocket(socket.fd(), kind, target, ids.identifier, ids.sequence);
    } else {
        reply = EchoThroughHelper(*bytes);
    }
    return reply.status;
}

QString EchoStatusText(std::int32_t status)
{
    switch (status) {
    case 0:
        return QStringLiteral("Success!");
    case 11001:
        return QStringLiteral("Buffer Too Small");
    case 11002:
        return QStringLiteral("Destination Net Unreachable");
    case 11003:
        return QStringLiteral("Destination Host Unreachable");
    case 11004:
        return QStringLiteral("Destination Protocol Unreachable");
    case 11005:
        return QStringLiteral("Destination Port Unreachable");
    case 11006:
        return QStringLiteral("No Resources");
    case 11007:
        return QStringLiteral("Bad Option");
    case 11008:
        return QStringLiteral("Hardware Error");
    case 11009:
        return QStringLiteral("Packet Too Big");
    case 11010:
        return QStringLiteral("Request Timed Out");
    case 11011:
        return QStringLiteral("Bad Request");
    case 11012:
        return QStringLiteral("Bad Route");
    case 11013:
        return QStringLiteral("TimeToLive Expired Transit");
    case 11014:
        return QStringLiteral("TimeToLive Expired Reassembly");
    case 11015:
        return QStringLiteral("Parameter Problem");
    case 11016:
        return QStringLiteral("Source Quench");
    case 11017:
        return QStringLiteral("Option Too Big");
    case 11018:
        return QStringLiteral("Bad Destination");
    case 11032:
        return QStringLiteral("Negotiating IPSEC");
    case 11050:
        return QStringLiteral("General Failure");
    default:
        return QStringLiteral("Unknown Response");
    }
}

} // namespace vorlane
