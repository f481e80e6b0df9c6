#pragma once

#include "IcmpEcho.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace vorlane {

// The ping window as a run sees it.
class PingView
{
public:
    virtual ~PingView() = default;
    virtual QString addressText() const = 0;
    virtual void setTranscript(const QString &text) = 0;
    // Focus to the address box, with its whole text selected when selectAll is set.
    virtual void focusAddress(bool selectAll) = 0;
    // The address box and the PING button.
    virtual void setInputEnabled(bool enabled) = 0;
    // Lets pending window events run. False when the window was closed or hidden
    // meanwhile: the run then ends at once.
    virtual bool letEventsRun() = 0;
};

// What a run uses from the outside: the echo and the pause.
struct PingServices
{
    std::function<std::int32_t(const QString &address, EchoReply &reply)> sendEcho;
    std::function<void(int milliseconds)> pause;

    // The real ones: IcmpEcho and a blocking sleep.
    static PingServices system();
};

// How many echoes a run sends, and the pause before each.
inline constexpr int PingEchoCount = 5;
inline constexpr int PingPauseMs = 1000;

// What a run came to: whether echoes went out at all (the address passed its checks), and
// the replies and losses counted.
struct PingOutcome
{
    bool addressAccepted = false;
    int received = 0;
    int lost = 0;
};

// One run of the ping window: checks the address, then sends echoCount echoes (the
// window's five), each after a pause, and writes the transcript (lines joined by CR LF)
// and its summary. The input comes back on also when the window closes midway.
PingOutcome RunPing(PingView &view, const PingServices &services, int echoCount = PingEchoCount);

} // namespace vorlane
