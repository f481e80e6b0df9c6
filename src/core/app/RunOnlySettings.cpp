/*
 * Redirects Qt's user-scope settings, for both native and INI formats, into this object's
 * temporary folder.
 */
#include "RunOnlySettings.h"

#include <QSettings>

namespace vorlane {

RunOnlySettings::RunOnlySettings()
{
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dir.path());
}

} // namespace vorlane
