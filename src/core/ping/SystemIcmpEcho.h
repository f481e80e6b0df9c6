#pragma once

#include "ping/EchoSocket.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vorlane {

// One echo through the system's own ICMP service (Windows: IcmpSendEcho2 of iphlpapi), which
// every user may use and which keeps its own time-out of EchoTimeoutMs: no socket, no helper,
// no privilege. Plain C++ without the system's headers.
class SystemIcmpEcho
{
public:
    SystemIcmpEcho();
    ~SystemIcmpEcho();
    SystemIcmpEcho(const SystemIcmpEcho &) = delete;
    SystemIcmpEcho &operator=(const SystemIcmpEcho &) = delete;

    // Sends the request to target. Without an event, blocks until the reply, an ICMP error
    // about it or the time-out, and returns false. With an event (a Windows event handle),
    // returns true when the echo goes on and the event is set once it is over; false when it
    // is over already.
    bool send(const std::array<std::uint8_t, 4> &target, void *event = nullptr);
    // The outcome once the echo is over.
    EchoReply reply() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vorlane
