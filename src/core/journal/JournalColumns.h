#pragma once

#include "JournalEntry.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <span>

class QSqlQuery;

namespace vorlane {

// The columns that the local and the team journal both hold, in one order, and an entry's
// values for them: the two journals bind an entry through these alone.
struct JournalColumn
{
    const char *name;
    // The type the team journal's server reads the bound text as ("uuid", "jsonb"); null
    // when it takes the value as it is.
    const char *teamType = nullptr;
    // Set when a completion changes it: the team journal replaces these of an older
    // revision.
    bool completion = false;
};

namespace JournalColumns {

std::span<const JournalColumn> all();
// "id, time_utc, ..." with extra columns after them.
QString names(const QStringList &extra = {});
// The entry's values in the columns' order: times as ISO 8601 UTC text with milliseconds, the
// records as compact JSON, null for what the entry does not have.
QVariantList values(const JournalEntry &entry);
// The entry held by a row that selected names() first.
JournalEntry entryFrom(const QSqlQuery &query);

} // namespace JournalColumns
} // namespace vorlane
