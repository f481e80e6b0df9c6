/*
 * Keeps one folder, shared by every file dialog of the run, that starts at the home folder and
 * follows the user. chooseFile opens a dialog there, and exec records where it ended whether or
 * not a file was chosen.
 */
#include "FileDialogFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vorlane {

QString &FileDialogFolder::folder()
{
    // A function-local static, set to the home folder on first use and never saved across runs.
    static QString path = QDir::homePath();
    return path;
}

QString FileDialogFolder::current()
{
    return folder();
}

int FileDialogFolder::exec(QFileDialog &dialog)
{
    const int result = dialog.exec();
    const QStringList chosen = dialog.selectedFiles();
    if (result == QDialog::Accepted && !chosen.isEmpty())
        folder() = QFileInfo(chosen.constFirst()).absolutePath();
    else
        folder() = dialog.directory().absolutePath();
    return result;
}

QString FileDialogFolder::chooseFile(QWidget *owner, QFileDialog::AcceptMode mode,
                                     const QString &title, const QString &filter,
                                     const QString &name, const QString &suffix)
{
    QFileDialog dialog(owner, title, current(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // Saving may name a file that does not exist yet; opening must pick an existing one.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    dialog.setHistory({});
    dialog.selectFile(name);
    if (exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace vorlane
