/*
 * Builds journal entries for writes and uploads and passes the recorder the begin and finish
 * around a command. The id returned by begin is what finish later completes or discards, and an
 * absent id makes finish do nothing, so a journal that is off or failing never blocks the command.
 */
#include "ChangeJournal.h"

namespace vorlane {

ChangeJournal::ChangeJournal(JournalRecorder &recorder)
    : m_recorder(recorder)
{}

JournalEntry ChangeJournal::writeIntent(const QString &operation, const BoardConfig &sent,
                                        const std::optional<BoardConfig> &reported,
                                        const QString &adapter)
{
    JournalEntry entry = JournalEntry::create(operation);
    // The sent record stands in for an unreported board, then the before record is cleared so
    // nothing suggests a record to go back to.
    entry.setRecords(reported.value_or(sent), sent);
    // A board the search has not reported leaves nothing to go back to.
    if (!reported)
        entry.recordBefore = {};
    entry.adapter = adapter;
    return entry;
}

JournalEntry ChangeJournal::uploadIntent(const BoardConfig &board,
                                         const std::optional<BoardConfig> &reported,
                                         const QString &adapter,
                                         const std::optional<JournalFirmware> &firmware)
{
    JournalEntry entry = JournalEntry::create(JournalEntry::Firmware);
    entry.setRecordBefore(reported.value_or(board));
    if (!reported)
        entry.recordBefore = {};
    entry.adapter = adapter;
    entry.firmware = firmware;
    return entry;
}

bool ChangeJournal::begin(const QList<JournalEntry> &intents)
{
    return m_recorder.begin(intents);
}

std::optional<QUuid> ChangeJournal::begin(const JournalEntry &intent)
{
    // The id comes back only when the intent was stored, so a later finish for an unstored intent
    // is skipped.
    if (!begin(QList<JournalEntry>{intent}))
        return std::nullopt;
    return intent.id;
}

void ChangeJournal::finish(const std::optional<QUuid> &entry, bool sent,
                           const JournalOutcome &outcome)
{
    if (!entry)
        return;
    // A request that went out is completed with its outcome; one that never went out has its
    // intent removed.
    if (sent)
        m_recorder.complete(*entry, outcome);
    else
        m_recorder.discard(*entry);
}

} // namespace vorlane
