#pragma once

#include "JournalLocation.h"
#include "LocalJournal.h"

#include <QString>
#include <memory>

namespace vorlane {

// The local journal opened for reading (history, restore, sync): unusable, with the reason,
// when it is off or cannot be opened. A journal file that does not exist yet reads as empty
// and is not created.
struct JournalAccess
{
    std::unique_ptr<LocalJournal> journal; // null when it does not exist yet
    bool usable = false;
    QString problem;

    static JournalAccess open(const JournalLocation &location);
    // The entries that the query asks for; nullopt, with problem set, when they cannot be read.
    std::optional<QList<JournalEntry>> entries(const JournalQuery &query);
};

} // namespace vorlane
