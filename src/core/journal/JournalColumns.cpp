/*
 * One table of column names, server types and completion flags drives the column list, the bound
 * values and the reading of a row. values() and entryFrom() both go by position in that table, so
 * adding, removing or moving a column means changing all three together.
 */
#include "JournalColumns.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QVariant>

namespace vorlane::JournalColumns {
namespace {

// The order is the binding and reading order: entryFrom() reads indexes 0 to 19 in it, and the
// last seven entries are the completion columns.
constexpr JournalColumn Columns[] = {
    {"id", "uuid"},
    {"time_utc", "timestamptz"},
    {"user_name"},
    {"host_name"},
    {"program"},
    {"program_version"},
    {"operation"},
    {"board_mac"},
    {"tag"},
    {"location"},
    {"adapter"},
    {"record_before", "jsonb"},
    {"record_sent", "jsonb"},
    {"outcome", nullptr, true},
    {"outcome_code", nullptr, true},
    {"verified", nullptr, true},
    {"firmware_name", nullptr, true},
    {"firmware_size", nullptr, true},
    {"firmware_sha256", nullptr, true},
    {"finished", nullptr, true},
};

QVariant nullText()
{
    // A null that still carries the string type, so a driver binds it as null text rather than as
    // an untyped value.
    return QVariant(QMetaType::fromType<QString>());
}

QVariant textOrNull(const QString &text)
{
    // Empty text is stored as null; reading a null back with toString() gives empty text again.
    return text.isEmpty() ? nullText() : QVariant(text);
}

QVariant jsonOrNull(const QJsonObject &object)
{
    // An empty object is stored as null; jsonObject() turns null or any text that is not a JSON
    // object back into an empty object.
    return object.isEmpty()
               ? nullText()
               : QVariant(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QJsonObject jsonObject(const QVariant &value)
{
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}

} // namespace

std::span<const JournalColumn> all()
{
    return Columns;
}

QString names(const QStringList &extra)
{
    QStringList list;
    for (const JournalColumn &column : Columns)
        list << QLatin1String(column.name);
    // For example, names({"revision"}) gives every table column in order followed by ", revision".
    return (list + extra).join(QStringLiteral(", "));
}

QVariantList values(const JournalEntry &entry)
{
    const auto &firmware = entry.firmware;
    // An unfinished entry has no outcome yet, whatever the entry holds.
    const bool finished = entry.finished;
    // The id goes without braces and the time as UTC ISO text with milliseconds, matching the text
    // that entryFrom() parses back.
    return {entry.id.toString(QUuid::WithoutBraces),
            entry.timeUtc.toUTC().toString(Qt::ISODateWithMs),
            entry.userName,
            entry.hostName,
            entry.program,
            entry.programVersion,
            entry.operation,
            entry.boardMac,
            textOrNull(entry.tag),
            textOrNull(entry.location),
            textOrNull(entry.adapter),
            jsonOrNull(entry.recordBefore),
            jsonOrNull(entry.recordSent),
            finished ? QVariant(entry.outcome) : nullText(),
            finished && entry.outcomeCode ? QVariant(Outcomes::code(*entry.outcomeCode))
                                          : nullText(),
            entry.verified,
            firmware ? QVariant(firmware->name) : nullText(),
            firmware ? QVariant(firmware->size) : QVariant(QMetaType::fromType<qint64>()),
            firmware ? QVariant(firmware->sha256) : nullText(),
            finished};
}

JournalEntry entryFrom(const QSqlQuery &query)
{
    JournalEntry entry;
    // Reads by index, so the query must have selected names() first, in that order.
    entry.id = QUuid::fromString(query.value(0).toString());
    entry.timeUtc = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
    entry.userName = query.value(2).toString();
    entry.hostName = query.value(3).toString();
    entry.program = query.value(4).toString();
    entry.programVersion = query.value(5).toString();
    entry.operation = query.value(6).toString();
    entry.boardMac = query.value(7).toString();
    entry.tag = query.value(8).toString();
    entry.location = query.value(9).toString();
    entry.adapter = query.value(10).toString();
    entry.recordBefore = jsonObject(query.value(11));
    entry.recordSent = jsonObject(query.value(12));
    entry.outcome = query.value(13).toString();
    entry.outcomeCode = Outcomes::fromCode(query.value(14).toString());
    // The flags are read back as integers, nonzero being true.
    entry.verified = query.value(15).toInt() != 0;
    // Firmware is present only when its name column is not null; size and hash are then read with
    // it.
    if (!query.value(16).isNull())
        entry.firmware = JournalFirmware{query.value(16).toString(), query.value(17).toLongLong(),
                                         query.value(18).toString()};
    entry.finished = query.value(19).toInt() != 0;
    return entry;
}

} // namespace vorlane::JournalColumns
