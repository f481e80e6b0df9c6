#pragma once

#include <QTemporaryDir>

namespace vorlane {

// The tool keeps nothing between runs, but Qt's file dialog saves its last folder and its
// history in the user's settings. While an object of this class lives, the user-scope
// settings of the process go to a folder of its own, removed with it. Create it before
// the first dialog.
class RunOnlySettings
{
public:
    RunOnlySettings();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace vorlane
