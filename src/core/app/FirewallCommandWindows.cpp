#include "FirewallShortcut.h"

namespace vorlane {

std::optional<FirewallCommand> firewallCommand(const std::function<QString(const QString &)> &)
{
    // Qt joins these with single blanks: "rundll32.exe shell32.dll, Control_RunDLL
    // FireWall.cpl", the control panel's own command line, comma and blank included.
    return FirewallCommand{QStringLiteral("rundll32.exe"),
                           {QStringLiteral("shell32.dll,"), QStringLiteral("Control_RunDLL"),
                            QStringLiteral("FireWall.cpl")}};
}

} // namespace vorlane
