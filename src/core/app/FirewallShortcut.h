#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vorlane {

// The program and arguments that open the platform's firewall settings, started as a
// separate process and never through a shell.
struct FirewallCommand
{
    QString program;
    QStringList arguments;
};

// Windows: the control panel's firewall applet. Elsewhere: the first installed of the
// common firewall settings programs; nullopt when none is installed. findProgram looks a
// program up on the PATH (QStandardPaths::findExecutable by default). Each system builds its
// own (FirewallCommandPosix.cpp, FirewallCommandWindows.cpp).
std::optional<FirewallCommand>
firewallCommand(const std::function<QString(const QString &)> &findProgram = {});

// Starts the firewall settings; when the platform has none installed, tells the user
// (through tell) what to open by hand: the port the boards answer to.
void openFirewallSettings(const std::function<void(const QString &)> &tell,
                          const std::function<QString(const QString &)> &findProgram = {});

} // namespace vorlane
