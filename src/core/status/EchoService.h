#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace vorlane {

// One ICMP echo for a board command; answered gets its status (0: an answer came), before
// sendEcho returns or later from the event loop, as the service does it.
class EchoService
{
public:
    virtual ~EchoService() = default;
    virtual void sendEcho(const QString &address,
                          std::function<void(std::int32_t status)> answered) = 0;
};

} // namespace vorlane
