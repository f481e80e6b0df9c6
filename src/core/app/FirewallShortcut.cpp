#include "FirewallShortcut.h"

#include "protocol/ConfigLink.h"

#include <QProcess>
#include <QStandardPaths>

namespace vorlane {

std::optional<FirewallCommand>
firewallCommand(const std::function<QString(const QString &)> &findProgram)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(findProgram);
    return FirewallCommand{QStringLiteral("rundll32.exe"),
                           {QStringLiteral("shell32.dll,"), QStringLiteral("Control_RunDLL"),
                            QStringLiteral("FireWall.cpl")}};
#else
    const auto find = findProgram ? findProgram : [](const QString &name) {
        return QStandardPaths::findExecutable(name);
    };
    for (const QString &name : {QStringLiteral("firewall-config"), QStringLiteral("gufw")}) {
        const QString path = find(name);
        if (!path.isEmpty())
            return FirewallCommand{path, {}};
    }
    return std::nullopt;
#endif
}

void openFirewallSettings(const std::function<void(const QString &)> &tell,
                          const std::function<QString(const QString &)> &findProgram)
{
    const auto command = firewallCommand(findProgram);
    if (!command) {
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
