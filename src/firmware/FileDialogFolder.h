#pragma once

#include <QString>

class QFileDialog;

namespace vorlane {

// The folder in which the tool's file dialogs open: the user's home folder at first, then
// the folder the user last went to in any of them, for the rest of the run only.
class FileDialogFolder
{
public:
    static QString current();
    // Runs dialog (created in current()) and remembers where it ended: the chosen file's
    // folder, or the folder on show when the user cancelled. The dialog's result.
    static int exec(QFileDialog &dialog);

private:
    static QString &folder();
};

} // namespace vorlane
