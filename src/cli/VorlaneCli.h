#pragma once

#include <QStringList>
#include <memory>
#include <vector>

namespace vorlane::cli {

class Command;

// Every subcommand, in the order of the list of commands.
std::vector<std::unique_ptr<Command>> vorlaneCommands();

// The vorlane command: picks the subcommand named by the first argument and runs it.
// arguments are the program's (the program name first). Returns the exit status.
int runVorlane(const QStringList &arguments);

} // namespace vorlane::cli
