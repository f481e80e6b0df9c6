#include "JournalLocation.h"

#include <QDir>

namespace vorlane {

QString JournalLocation::dataFolder()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and ignored, as freedesktop.org's base directories say.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        return QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome;
}

} // namespace vorlane
