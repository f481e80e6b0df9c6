#pragma once

#include "WatchEvent.h"
#include "journal/JournalAccess.h"

#include <QDateTime>

namespace vorlane {

class JournalRecorder;

// The journal as a watch uses it: each board's Tag and Local, and the changes that this tool
// did not make, stored as entries of operation "observed". It reads the journal that
// recorder writes; a journal that does not exist yet is looked for again at each use.
class WatchJournal
{
public:
    explicit WatchJournal(JournalRecorder &recorder);

    // From the board's newest entry that has a Tag or a Local; empty when none has.
    BoardLabel label(const QString &mac);
    // Stores the change unless madeByTool; true when an entry was stored.
    bool observe(const BoardConfig &before, const BoardConfig &after, const QDateTime &beforeSeen,
                 const QString &adapter, const BoardLabel &label);

private:
    QList<JournalEntry> entriesOf(const QString &mac);

    JournalRecorder &m_recorder;
    JournalAccess m_access;
};

} // namespace vorlane
