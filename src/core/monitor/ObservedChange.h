#pragma once

#include "WatchEvent.h"
#include "journal/JournalEntry.h"

#include <QDateTime>
#include <QList>

namespace vorlane {

// Whether the journal shows a change of a board's record from before to after as one this
// tool made. entries: the board's entries, newest first. The newest entry that sent a record
// (a write, a restore, or a change observed already) must hold the new value of every field
// that changed; a changed password must be among that entry's, and a changed version needs a
// firmware upload, both stored since (a little before) the watch first saw before.
bool madeByTool(const QList<JournalEntry> &entries, const BoardConfig &before,
                const BoardConfig &after, const QDateTime &beforeSeen);

// The entry of operation "observed" for such a change: who made it is the board (its MAC
// and the IP it reports as user and computer), what changed its records before and after.
JournalEntry observedEntry(const BoardConfig &before, const BoardConfig &after,
                           const QString &adapter, const BoardLabel &label);

} // namespace vorlane
