#pragma once

#include <QString>

namespace vorlane {

// Texts built from the version information of the build.
// "Vorlane Configuration Tool ver 1.0.1"
QString mainWindowCaption();
// "Version 1.0.1"
QString splashVersionLine();
// The platform the program was built for, e.g. "Linux 64 bits" or "Windows 32 bits".
QString builtPlatformText();

} // namespace vorlane
