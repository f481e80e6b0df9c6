#include "RunOnlySettings.h"

#include <QSettings>

namespace vorlane {

RunOnlySettings::RunOnlySettings()
{
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dir.path());
    // Windows' native settings are the registry, which no path moves: Qt's dialog writes
    // files in the folder instead.
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

} // namespace vorlane
