/*
 * Opens the platform's firewall settings through firewallCommand. When no program is found, it
 * tells the user which UDP port to allow instead.
 */
#include "FirewallShortcut.h"

#include "protocol/ConfigLink.h"

#include <QProcess>

namespace vorlane {

void openFirewallSettings(const std::function<void(const QString &)> &tell,
                          const std::function<QString(const QString &)> &findProgram)
{
    const auto command = firewallCommand(findProgram);
    if (!command) {
        // The port shown is ConfigLink's default UDP port for the tool. The list of programs named
        // in the text matches the ones searched on POSIX.
        tell(QStringLiteral(
                 "Nenhum programa de configuração de firewall foi encontrado neste computador "
                 "(procurados: firewall-config, gufw).\r\n"
                 "Os Vorlanes respondem à porta UDP %1 deste computador: libere-a no firewall "
                 "para que as procuras os encontrem.")
                 .arg(ConfigLink::ToolUdpPortDefault));
        return;
    }
    // The tool neither waits for the settings program nor looks at how it started.
    QProcess::startDetached(command->program, command->arguments);
}

} // namespace vorlane
