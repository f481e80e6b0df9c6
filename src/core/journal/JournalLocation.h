#pragma once

#include <QString>

namespace vorlane {

// Where this run keeps its journal: VORLANE_JOURNAL=off turns it off, VORLANE_JOURNAL=PATH
// picks the file; otherwise journal.sqlite in the folder vorlane of the user's data folder
// (dataFolder()).
// VORLANE_TEAM_JOURNAL names the team's PostgreSQL server, when there is one.
struct JournalLocation
{
    bool enabled = true;
    QString path;
    QString teamUrl;

    static JournalLocation fromEnvironment();

    // The user's folder for data an application keeps: $XDG_DATA_HOME, or ~/.local/share
    // when it is unset or not an absolute path; on Windows %LOCALAPPDATA%, the local
    // application data of the user's profile. Each system builds its own
    // (JournalLocationPosix.cpp, JournalLocationWindows.cpp).
    static QString dataFolder();
};

} // namespace vorlane
