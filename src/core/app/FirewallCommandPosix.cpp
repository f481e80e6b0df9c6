/*
 * Finds a firewall settings program by looking up firewall-config, then gufw; the first one found
 * is returned, with no arguments.
 */
#include "FirewallShortcut.h"

#include <QStandardPaths>

namespace vorlane {

std::optional<FirewallCommand>
firewallCommand(const std::function<QString(const QString &)> &findProgram)
{
    // An empty findProgram falls back to QStandardPaths::findExecutable.
    const auto find = findProgram ? findProgram : [](const QString &name) {
        return QStandardPaths::findExecutable(name);
    };
    for (const QString &name : {QStringLiteral("firewall-config"), QStringLiteral("gufw")}) {
        const QString path = find(name);
        if (!path.isEmpty())
            return FirewallCommand{path, {}};
    }
    return std::nullopt;
}

} // namespace vorlane
