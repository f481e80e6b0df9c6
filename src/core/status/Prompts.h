#pragma once

#include "AddressBox.h"

#include <QString>
#include <optional>

namespace vorlane {

// What a board command asks of its user. The window answers with its boxes and dialogs, the
// command line with its output and the file named on it, tests with fakes; a front end
// overrides what it can do.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // The information box: tells the user about bad input or an unreachable board.
    virtual void showInfo(const QString &prompt) = 0;
    // Moves the keyboard focus to that address box, when it can take it. Without boxes:
    // nothing.
    virtual void focusAddressBox(AddressBox) {}
    // The firmware file the user picks; nothing when the choice was cancelled. Asked again
    // after a path that names no file. Without a way to choose: cancelled.
    virtual std::optional<QString> chooseFirmwareFile() { return std::nullopt; }
};

} // namespace vorlane
