#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vorlane {

// The file dialogs of the board list's menu: the configuration export and import, and the
// list saved as CSV. They open where the user last went in a file dialog of this run
// (FileDialogFolder) and keep nothing between runs. Tests replace them.
struct ConfigFileDialogs
{
    // The file to save to, suggested by name; empty when the user cancelled.
    std::function<QString(QWidget *owner, const QString &suggestedName)> saveFile;
    // The file to read; empty when the user cancelled.
    std::function<QString(QWidget *owner)> openFile;
    // The CSV file the board list is saved to; empty when the user cancelled.
    std::function<QString(QWidget *owner)> saveListFile;

    static ConfigFileDialogs standard();
};

} // namespace vorlane
