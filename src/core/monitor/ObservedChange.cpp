/*
 * Decides whether the journal explains a board's observed record change, and builds the entry that
 * records an observed change.
 */
#include "ObservedChange.h"

#include "config/RecordFields.h"
#include "discovery/BoardListReport.h"

namespace vorlane {
namespace {

// Entries stored this long before the watch first saw the old record still count: the watch
// may start while a write is on its way.
constexpr qint64 EarlierEntrySeconds = 60;

bool storedSince(const JournalEntry &entry, const QDateTime &beforeSeen)
{
    return entry.timeUtc >= beforeSeen.addSecs(-EarlierEntrySeconds);
}

} // namespace

bool madeByTool(const QList<JournalEntry> &entries, const BoardConfig &before,
                const BoardConfig &after, const QDateTime &beforeSeen)
{
    // Entries come newest first, so this is the newest entry that sent a record.
    const JournalEntry *sent = nullptr;
    for (const JournalEntry &entry : entries) {
        if (!entry.recordSent.isEmpty()) {
            sent = &entry;
            break;
        }
    }
    // Every changed field must be explained; unchanged fields and Connect are skipped, and one
    // unexplained field is enough to return false.
    for (const RecordField &field : recordFields()) {
        if (sameFieldBytes(before, after, field) || field.offset == BoardConfig::Field::Connect)
            continue;
        const QString name = QLatin1String(field.name);
        // A version change needs a firmware entry stored no earlier than 60 s before beforeSeen.
        // For a beforeSeen of 12:00:00, an entry from 11:59:00 counts and one from 11:58:59 does
        // not.
        if (field.offset == BoardConfig::Field::Version) {
            const bool upgraded =
                std::any_of(entries.cbegin(), entries.cend(), [&](const JournalEntry &entry) {
                    return entry.operation == JournalEntry::Firmware &&
                           storedSince(entry, beforeSeen);
                });
            if (!upgraded)
                return false;
        } else if (!sent) {
            return false;
        } else if (field.secret) {
            if (!sent->secretsChanged.contains(name) || !storedSince(*sent, beforeSeen))
                return false;
        } else if (sent->recordSent.value(name) != fieldToJson(after, field)) {
            return false;
        }
    }
    return true;
}

JournalEntry observedEntry(const BoardConfig &before, const BoardConfig &after,
                           const QString &adapter, const BoardLabel &label)
{
    JournalEntry entry = JournalEntry::create(JournalEntry::Observed);
    entry.setRecords(before, after);
    entry.userName = after.macText();
    entry.hostName = recordIp(after).toString();
    entry.tag = label.tag;
    entry.location = label.local;
    entry.adapter = adapter;
    entry.outcome = QStringLiteral("Observada");
    entry.finished = true;
    return entry;
}

} // namespace vorlane
