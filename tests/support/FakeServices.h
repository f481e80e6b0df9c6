#pragma once

// The front end of a board command in a test: records every information, focus request,
// echo and pause, answers the echo and the file choice from a script, and runs the status
// headless (Close pressed once the outcome has stood), or hands it to other services
// (the main window's real status window).

#include "StatusRecorder.h"
#include "status/CommandServices.h"

#include <deque>

namespace vorlane::test {

class FakeServices : public Prompts, public EchoService, public Pacer, public StatusDisplay
{
public:
    explicit FakeServices(int settleMs = 200, int boundMs = 60000);

    void processEvents() override;
    bool pause(unsigned long ms, std::function<void()> next) override;
    bool waitFor(EventWait &wait, std::function<void()> next) override;
    void showInfo(const QString &prompt) override;
    void focusAddressBox(AddressBox box) override;
    void sendEcho(const QString &address, std::function<void(std::int32_t)> answered) override;
    std::optional<QString> chooseFirmwareFile() override;
    void runStatusWindow(OperationStatus &status, std::function<void()> closed) override;
    // The main window's failure box for a message that could not be read.
    void showReplyFailure(const QString &description);

    // All of it, for a command.
    CommandServices services() { return {*this, *this, *this, *this}; }
    StatusRun &run() { return recorder.run; }

    // Timers instead of blocking pauses and a status run that returns at once: the command
    // line's way, under which many commands run at once.
    bool nonBlocking = false;
    // When set, the status goes to these services (unrecorded), after "status" is noted.
    StatusDisplay *statusWindows = nullptr;
    // Called with the status as it goes on show, before it is run (here or by statusWindows).
    std::function<void(OperationStatus &)> statusShown;
    // Called for every focus request.
    std::function<void(AddressBox)> focus;
    // Called with every entry of events as it is noted.
    std::function<void(const QString &)> noted;

    // Everything asked of the services, in order: "info:", "failure:", "focus:", "echo:",
    // "file", "pause:" followed by the argument (a focus request names the box's control),
    // and "status".
    QStringList events;
    QStringList infos;
    QStringList replyFailures;
    QStringList focusRequests;
    QStringList echoTargets;
    std::int32_t echoStatus = 0;
    // The answers of the file choice, one per opening; nothing left: cancelled.
    std::deque<std::optional<QString>> fileAnswers;
    int dialogOpens = 0;
    StatusRecorder recorder;

private:
    void note(const QString &event);

    TimerPacer m_timers;
    BlockingPacer m_blocking;
};

} // namespace vorlane::test
