#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vorlane {

// The file dialogs of the configuration export and import. They start in the current
// folder every time and keep nothing between runs. Tests replace them.
struct ConfigFileDialogs
{
    // The file to save to, suggested by name; empty when the user cancelled.
    std::function<QString(QWidget *owner, const QString &suggestedName)> saveFile;
    // The file to read; empty when the user cancelled.
    std::function<QString(QWidget *owner)> openFile;

    static ConfigFileDialogs standard();
};

} // namespace vorlane
