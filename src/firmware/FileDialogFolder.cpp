/*
 * Keeps one folder for all the tool's file dialogs. A function-local static starts at the home
 * folder, and exec overwrites it after each dialog.
 */
#include "FileDialogFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vorlane {

QString &FileDialogFolder::folder()
{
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
    // A cancel, or an accept with no file, still records the folder on show.
    if (result == QDialog::Accepted && !chosen.isEmpty())
        folder() = QFileInfo(chosen.constFirst()).absolutePath();
    else
        folder() = dialog.directory().absolutePath();
    return result;
}

} // namespace vorlane
