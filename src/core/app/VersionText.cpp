/*
 * Builds the window caption, the splash line and the platform text from the build's version
 * numbers and from compile-time platform checks.
 */
#include "VersionText.h"

#include "BuildInfo.h"

#include <QtGlobal>

namespace vorlane {
namespace {

QString versionNumbers()
{
    // Major, minor and revision joined by dots, e.g. "1.0.1".
    return QStringLiteral("%1.%2.%3")
        .arg(build::VersionMajor)
        .arg(build::VersionMinor)
        .arg(build::VersionRevision);
}

} // namespace

QString mainWindowCaption()
{
    return QStringLiteral("Vorlane Configuration Tool ver ") + versionNumbers();
}

QString splashVersionLine()
{
    return QStringLiteral("Version ") + versionNumbers();
}

QString builtPlatformText()
{
#if defined(Q_OS_WIN)
    const QString system = QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    const QString system = QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    const QString system = QStringLiteral("Linux");
#else
    // Any system not matched above is called Unix.
    const QString system = QStringLiteral("Unix");
#endif
    // QT_POINTER_SIZE is in bytes: 8 gives "64 bits" and 4 gives "32 bits".
    return QStringLiteral("%1 %2 bits").arg(system).arg(QT_POINTER_SIZE * 8);
}

} // namespace vorlane
