/*
 * Opens the local journal for reading without ever creating it: off gives an unusable access with
 * the reason, a missing file gives a usable one with no journal, and a file that fails to open
 * gives an unusable one with the journal's problem.
 */
#include "JournalAccess.h"

#include "JournalRecorder.h"

#include <QFileInfo>

namespace vorlane {

JournalAccess JournalAccess::open(const JournalLocation &location)
{
    JournalAccess access;
    if (!location.enabled) {
        access.problem = QStringLiteral("o diário de alterações está desligado "
                                        "(VORLANE_JOURNAL=off ou --no-journal)");
        return access;
    }
    // A dangling symlink is not treated as missing; it goes to open() and fails or succeeds there.
    if (!QFileInfo::exists(location.path) && !QFileInfo(location.path).isSymLink()) {
        access.usable = true;
        return access;
    }
    access.journal = std::make_unique<LocalJournal>(location.path);
    if (!access.journal->open()) {
        access.problem = journalProblem(*access.journal);
        // The journal is dropped, so usable stays false and entries() returns nullopt.
        access.journal.reset();
        return access;
    }
    access.usable = true;
    return access;
}

std::optional<QList<JournalEntry>> JournalAccess::entries(const JournalQuery &query)
{
    if (!usable)
        return std::nullopt;
    if (!journal)
        return QList<JournalEntry>();
    auto found = journal->entries(query);
    // A failed read sets the problem but leaves usable true, so a later query may still succeed.
    if (!found)
        problem = journalProblem(*journal);
    return found;
}

} // namespace vorlane
