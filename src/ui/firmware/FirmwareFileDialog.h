#pragma once

#include <QString>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace vorlane {

// OpenLog: title "File Select", the entries "Bin File (*.bin)" (chosen) and
// "All File (*.*)", an empty file name, in the run's folder (FileDialogFolder). "All File
// (*.*)" lists every file, also names without a dot. The dialog does not insist on an
// existing file; the command tests that.
std::unique_ptr<QFileDialog> makeFirmwareFileDialog(QWidget *owner);

// Runs the dialog: the chosen path, or nothing when the user cancelled. The run's folder
// follows the user.
std::optional<QString> chooseFirmwareFile(QWidget *owner);

} // namespace vorlane
