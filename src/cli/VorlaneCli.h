#pragma once

#include <QStringList>

namespace vorlane::cli {

// The vorlane command: picks the subcommand named by the first argument and runs it.
// arguments are the program's (the program name first). Returns the exit status.
int runVorlane(const QStringList &arguments);

} // namespace vorlane::cli
