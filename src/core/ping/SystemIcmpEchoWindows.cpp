#include "SystemIcmpEcho.h"

#include <cstring>
#include <vector>

// winsock2.h before windows.h, and both before the ICMP service's own headers.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

namespace vorlane {
namespace {

constexpr DWORD RequestBytes = sizeof(EchoRequestData) - 1;

// The statuses of the ICMP service are the IP statuses that EchoReply carries; anything else
// (a Windows error) means that nothing could be sent.
bool isIpStatus(DWORD code)
{
    return code == IP_SUCCESS || (code >= IP_STATUS_BASE && code <= IP_GENERAL_FAILURE);
}

} // namespace

struct SystemIcmpEcho::Private
{
    HANDLE service = INVALID_HANDLE_VALUE;
    bool sent = false;
    // A blocking echo leaves its replies parsed already; parsing them again finds none.
    bool parsed = false;
    // Room for one reply, an ICMP error's eight bytes and an IO_STATUS_BLOCK, as the service
    // asks; it writes here until the echo is over.
    std::vector<char> buffer =
        std::vector<char>(sizeof(ICMP_ECHO_REPLY) + RequestBytes + 8 + sizeof(void *) * 4);
    DWORD immediateError = 0;
};

SystemIcmpEcho::SystemIcmpEcho()
    : d(std::make_unique<Private>())
{
    d->service = ::IcmpCreateFile();
}

SystemIcmpEcho::~SystemIcmpEcho()
{
    if (d->service != INVALID_HANDLE_VALUE)
        ::IcmpCloseHandle(d->service);
}

bool SystemIcmpEcho::send(const std::array<std::uint8_t, 4> &target, void *event)
{
    if (d->service == INVALID_HANDLE_VALUE)
        return false;
    IPAddr address;
    std::memcpy(&address, target.data(), sizeof address);
    char data[RequestBytes];
    std::memcpy(data, EchoRequestData, RequestBytes);
    d->sent = true;
    d->parsed = false;
    d->immediateError = 0;
    const DWORD replies =
        ::IcmpSendEcho2(d->service, static_cast<HANDLE>(event), nullptr, nullptr, address, data,
                        static_cast<WORD>(RequestBytes), nullptr, d->buffer.data(),
                        static_cast<DWORD>(d->buffer.size()), EchoTimeoutMs);
    if (replies != 0) {
        d->parsed = true;
        return false;
    }
    d->immediateError = ::GetLastError();
    return event != nullptr && d->immediateError == ERROR_IO_PENDING;
}

EchoReply SystemIcmpEcho::reply() const
{
    EchoReply outcome;
    if (!d->sent)
        return outcome;
    if (d->immediateError != 0 && d->immediateError != ERROR_IO_PENDING) {
        if (isIpStatus(d->immediateError))
            outcome.status = static_cast<std::int32_t>(d->immediateError);
        return outcome;
    }
    // Once over, the buffer holds the reply, or an echo reply whose status says what came
    // instead (an ICMP error, the time-out).
    const DWORD replies =
        d->parsed ? 1 : ::IcmpParseReplies(d->buffer.data(), static_cast<DWORD>(d->buffer.size()));
    ICMP_ECHO_REPLY first;
    std::memcpy(&first, d->buffer.data(), sizeof first);
    if (replies == 0 && first.Status == IP_SUCCESS) {
        const DWORD error = ::GetLastError();
        if (isIpStatus(error))
            outcome.status = static_cast<std::int32_t>(error);
        return outcome;
    }
    if (!isIpStatus(first.Status))
        return outcome;
    outcome.status = static_cast<std::int32_t>(first.Status);
    if (first.Status == IP_SUCCESS) {
        outcome.roundTripMs = first.RoundTripTime;
        outcome.ttl = first.Options.Ttl;
    }
    return outcome;
}

} // namespace vorlane
