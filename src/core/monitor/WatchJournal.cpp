/*
 * Reads and writes the recorder's journal for a watch. The journal access is opened only when
 * first needed, and entries are fetched by board MAC. Labels are taken from those entries, and a
 * change is recorded as observed unless madeByTool matches it to the tool's own entries.
 */
#include "WatchJournal.h"

#include "ObservedChange.h"
#include "journal/JournalRecorder.h"

namespace vorlane {

WatchJournal::WatchJournal(JournalRecorder &recorder)
    : m_recorder(recorder)
{}

QList<JournalEntry> WatchJournal::entriesOf(const QString &mac)
{
    if (!m_recorder.enabled())
        return {};
    // While the access holds no journal, each call tries to open it again, so a journal created
    // later is picked up then.
    if (!m_access.journal)
        m_access = JournalAccess::open(m_recorder.location());
    JournalQuery query;
    query.boardMac = mac;
    return m_access.entries(query).value_or(QList<JournalEntry>());
}

BoardLabel WatchJournal::label(const QString &mac)
{
    for (const JournalEntry &entry : entriesOf(mac)) {
        if (!entry.tag.isEmpty() || !entry.location.isEmpty())
            return {entry.tag, entry.location};
    }
    return {};
}

bool WatchJournal::observe(const BoardConfig &before, const BoardConfig &after,
                           const QDateTime &beforeSeen, const QString &adapter,
                           const BoardLabel &label)
{
    if (!m_recorder.enabled() || madeByTool(entriesOf(after.macText()), before, after, beforeSeen))
        return false;
    return m_recorder.begin(observedEntry(before, after, adapter, label));
}

} // namespace vorlane
