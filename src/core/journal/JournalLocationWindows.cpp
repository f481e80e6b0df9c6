#include "JournalLocation.h"

#include <QStandardPaths>

namespace vorlane {

QString JournalLocation::dataFolder()
{
    // Qt asks Windows for the known folder (%LOCALAPPDATA%): the profile's local part, which
    // does not roam to other computers.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace vorlane
