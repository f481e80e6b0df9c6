#include "JournalLocation.h"

#include <QDir>

namespace vorlane {

JournalLocation JournalLocation::fromEnvironment()
{
    JournalLocation location;
    location.teamUrl = qEnvironmentVariable("VORLANE_TEAM_JOURNAL");
    const QString chosen = qEnvironmentVariable("VORLANE_JOURNAL");
    if (chosen == QLatin1String("off")) {
        location.enabled = false;
        return location;
    }
    if (!chosen.isEmpty()) {
        location.path = chosen;
        return location;
    }
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and ignored, as freedesktop.org's base directories say.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    location.path = dataHome + QStringLiteral("/vorlane/journal.sqlite");
    return location;
}

} // namespace vorlane
