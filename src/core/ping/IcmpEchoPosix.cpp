#include "IcmpEcho.h"
#include "PingHelper.h"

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

} // namespace vorlane
