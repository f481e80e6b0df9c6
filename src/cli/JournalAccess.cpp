/*
 * Opens the local journal for reading. A disabled location gives an unusable result with its
 * reason. A path that is neither a file nor a symlink gives a usable result with no journal, and
 * nothing is created. Otherwise the result holds the opened LocalJournal, or its problem when open
 * fails.
 */
#include "JournalAccess.h"

#include "CliJournal.h"
#include "journal/JournalRecorder.h"

#include <QFileInfo>

namespace vorlane::cli {

JournalAccess JournalAccess::open(const CliJournal *run)
{
    JournalAccess access;
    const JournalLocation location = run ? run->location() : JournalLocation::fromEnvironment();
    if (!location.enabled) {
        access.problem =
            QStringLiteral("o diário de alterações está desligado (VORLANE_JOURNAL=off "
                           "ou --no-journal)");
        return access;
    }
    if (!QFileInfo::exists(location.path) && !QFileInfo(location.path).isSymLink()) {
        access.usable = true;
        return access;
    }
    access.journal = std::make_unique<LocalJournal>(location.path);
    if (!access.journal->open()) {
        access.problem = journalProblem(*access.journal);
        access.journal.reset();
        return access;
    }
    access.usable = true;
    return access;
}

} // namespace vorlane::cli
