// vorlane-ping-helper: one ICMP echo to one IPv4 address, for users who may open no ICMP
// socket themselves. Installed with the file capability cap_net_raw (as the system's ping);
// it opens its raw socket first, then gives up every capability before it sends anything.
//
// Usage: vorlane-ping-helper A.B.C.D
// Prints one line "status=S time=MS ttl=T" (S: 0 for a reply, an IP status code, or -1 when
// no socket could be opened) and exits 0 when the echo was sent, 1 when it was not, 2 on
// bad usage.

#include "ping/EchoSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <netinet/in.h>
#include <optional>
#include <string_view>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Strictly a.b.c.d: four decimal parts of one to three digits without leading zeros, each
// 0 to 255; neither 0.0.0.0 nor 255.255.255.255. The address in network byte order.
std::optional<std::uint32_t> parseAddress(std::string_view text)
{
    unsigned char bytes[4] = {};
    for (int part = 0; part < 4; ++part) {
        const std::size_t end = part < 3 ? text.find('.') : text.size();
        if (end == std::string_view::npos || end == 0 || end > 3)
            return std::nullopt;
        const std::string_view digits = text.substr(0, end);
        if (digits.size() > 1 && digits[0] == '0')
            return std::nullopt;
        unsigned value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value > 255)
            return std::nullopt;
        bytes[part] = static_cast<unsigned char>(value);
        text.remove_prefix(part < 3 ? end + 1 : end);
    }
    std::uint32_t address;
    std::memcpy(&address, bytes, sizeof(address));
    if (address == 0 || address == 0xffffffffU)
        return std::nullopt;
    return address;
}

// Empties the permitted, effective and inheritable sets (the ambient set follows) and
// forbids gaining any back.
bool dropCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0 &&
           ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
}

std::uint16_t random16()
{
    std::uint16_t value = 0;
    while (::getrandom(&value, sizeof(value), 0) < 0 && errno == EINTR) {
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    ::clearenv();
    const std::optional<std::uint32_t> target =
        argc == 2 ? parseAddress(argv[1]) : std::optional<std::uint32_t>();
    if (!target) {
        std::fputs("usage: vorlane-ping-helper A.B.C.D (one IPv4 address)\n", stderr);
        return 2;
    }

    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    const int socketError = errno;
    if (!dropCapabilities()) {
        std::fputs("vorlane-ping-helper: cannot drop capabilities\n", stderr);
        return 1;
    }
    if (fd < 0) {
        std::fprintf(stderr, "vorlane-ping-helper: no raw ICMP socket (%s); it needs cap_net_raw\n",
                     std::strerror(socketError));
        std::printf("status=%d time=0 ttl=0\n", vorlane::EchoStatusNotSent);
        return 1;
    }
    const vorlane::EchoReply reply =
        vorlane::EchoOnSocket(fd, vorlane::IcmpSocketKind::Raw, *target, random16(), random16());
    ::close(fd);
    std::printf("status=%d time=%u ttl=%u\n", reply.status, reply.roundTripMs,
                static_cast<unsigned>(reply.ttl));
    return 0;
}
