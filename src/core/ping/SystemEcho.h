#pragma once

#include "status/EchoService.h"

#include <memory>

namespace vorlane {

class EchoRequest;

// The system's echo. Blocking: answered runs before sendEcho returns (the window, which holds
// its user until the answer). EventLoop: answered runs later, from the event loop, so that
// no board's echo holds back another board's command.
class SystemEcho : public EchoService
{
public:
    enum class Mode
    {
        Blocking,
        EventLoop,
    };

    explicit SystemEcho(Mode mode);
    ~SystemEcho() override;

    void sendEcho(const QString &address, std::function<void(std::int32_t)> answered) override;

private:
    Mode m_mode;
    std::unique_ptr<EchoRequest> m_request;
};

} // namespace vorlane
