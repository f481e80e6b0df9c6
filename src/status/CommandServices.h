#pragma once

#include "Pacer.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>

namespace vorlane {

class StatusSession;

// Everything a board command (write, firmware upload) needs from the front end that runs
// it: the window answers with its boxes, dialogs and status window, the command line with
// its output and timers, tests with fakes. The commands decide; the services only show and
// ask.
class CommandServices : public Pacer
{
public:
    // The information box: tells the user about bad input or an unreachable board.
    virtual void showInfo(const QString &prompt) = 0;
    // A message that could not be read or split: its description, in the reply
    // handlers' failure box.
    virtual void showReplyFailure(const QString &description) = 0;
    // Moves the keyboard focus to the control of that name, when it can take it.
    virtual void focusControl(QStringView objectName) = 0;
    // One ICMP echo to address; answered gets its status (0: an answer came). The window
    // echoes blocking and answers before returning; the command line answers later, from
    // its event loop, so that no board's echo holds back another board's upload.
    virtual void sendEcho(const QString &address,
                          std::function<void(std::int32_t status)> answered) = 0;
    // The firmware file the user picks; nothing when the choice was cancelled. Asked
    // again after a path that names no file.
    virtual std::optional<QString> chooseFirmwareFile() = 0;
    // Shows a board operation until it is over. The status has been loaded and has begun
    // to show its operation (ShowMsg). Once the user has pressed Close and the status has
    // unloaded, closed is called: the window runs its modal status window and calls it
    // before returning; a front end without windows watches the status (textChanged,
    // progressChanged, finishedChanged), presses Close itself (cmdOK_Click) once
    // isFinished() holds, returns at once and calls closed later, from its event loop.
    virtual void runStatusWindow(StatusSession &status, std::function<void()> closed) = 0;
};

} // namespace vorlane
