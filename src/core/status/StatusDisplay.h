#pragma once

#include <functional>

namespace vorlane {

class StatusSession;

// Shows a board operation until it is over. The status has been loaded and has begun to show
// its operation (ShowMsg). Once the user has pressed Close and the status has unloaded,
// closed is called: the window runs its modal status window and calls it before returning.
class StatusDisplay
{
public:
    virtual ~StatusDisplay() = default;
    virtual void runStatusWindow(StatusSession &status, std::function<void()> closed) = 0;
};

// The display of a front end without windows: it watches the status, presses Close itself
// (cmdOK_Click) once isFinished() holds, returns at once and calls closed later, from the
// event loop.
class HeadlessStatusDisplay : public StatusDisplay
{
public:
    void runStatusWindow(StatusSession &status, std::function<void()> closed) override;
};

} // namespace vorlane
