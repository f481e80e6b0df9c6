#pragma once

#include "journal/JournalLocation.h"
#include "journal/LocalJournal.h"

#include <QString>
#include <memory>

namespace vorlane::cli {

class CliJournal;

// The local journal opened for reading by history, restore and journal sync: null, with the
// reason, when it is off or cannot be opened. A journal file that does not exist yet is read
// as empty and not created.
struct JournalAccess
{
    std::unique_ptr<LocalJournal> journal; // null when it does not exist yet
    bool usable = false;
    QString problem;

    static JournalAccess open(const CliJournal *run);
};

} // namespace vorlane::cli
