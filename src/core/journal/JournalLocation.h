#pragma once

#include <QString>

namespace vorlane {

// Where this run keeps its journal: VORLANE_JOURNAL=off turns it off, VORLANE_JOURNAL=PATH
// picks the file; otherwise $XDG_DATA_HOME/vorlane/journal.sqlite, with
// ~/.local/share/vorlane/ when XDG_DATA_HOME is unset or not an absolute path.
// VORLANE_TEAM_JOURNAL names the team's PostgreSQL server, when there is one.
struct JournalLocation
{
    bool enabled = true;
    QString path;
    QString teamUrl;

    static JournalLocation fromEnvironment();
};

} // namespace vorlane
