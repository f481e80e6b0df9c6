#pragma once

#include <QFileDialog>
#include <QString>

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
    // Qt's own dialog, not the desktop's (the desktop's keeps a history of its own), opened
    // here with name selected: the chosen file, or empty when the user cancelled. An empty
    // suffix adds none.
    static QString chooseFile(QWidget *owner, QFileDialog::AcceptMode mode, const QString &title,
                              const QString &filter, const QString &name, const QString &suffix);

private:
    static QString &folder();
};

} // namespace vorlane
