/*
 * Builds, compares and reloads journal entries. create() stamps a new entry with an id, the UTC
 * time, the user, the host and the program. setRecords() or setRecordBefore() then store the
 * board's records as JSON objects without passwords, and note by name which secret fields differ.
 * changes(), fileBefore() and fileSent() wrap a stored record back into a configuration-file
 * document for ConfigFile to parse. latestChange() uses changes() to find the newest entry that
 * altered a board.
 */
#include "JournalEntry.h"

#include "BuildInfo.h"
#include "LoginName.h"
#include "config/RecordFields.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSysInfo>

namespace vorlane {

namespace {

// A stored record, read as a configuration file without passwords.
std::optional<ConfigFileContents> recordFile(const QJsonObject &record)
{
    // An empty object means no record was stored (an upload has no record sent), so changes()
    // finds no diff.
    if (record.isEmpty())
        return std::nullopt;
    // The record gets the configuration file's own format name and version, so
    // ConfigFile::fromJson reads it the ordinary way.
    const QJsonObject document{{QStringLiteral("format"), QLatin1String(ConfigFile::FormatName)},
                               {QStringLiteral("version"), ConfigFile::FormatVersion},
                               {QStringLiteral("record"), record}};
    return ConfigFile::fromJson(QJsonDocument(document).toJson()).contents;
}

} // namespace

std::optional<JournalFirmware> JournalFirmware::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the whole open file; a read error part-way gives nullopt rather than a wrong
    // hash.
    if (!hash.addData(&file))
        return std::nullopt;
    return JournalFirmware{QFileInfo(path).fileName(), file.size(),
                           QString::fromLatin1(hash.result().toHex())};
}

JournalFirmware JournalFirmware::fromBytes(const QString &path, const QByteArray &bytes)
{
    // Hashes the bytes given, not the file now at path.
    return JournalFirmware{
        QFileInfo(path).fileName(), bytes.size(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())};
}

JournalEntry JournalEntry::create(const QString &operation)
{
    JournalEntry entry;
    // A random UUID; it is the journal's primary key, so each entry needs a fresh one.
    entry.id = QUuid::createUuid();
    entry.timeUtc = QDateTime::currentDateTimeUtc();
    entry.userName = loginName();
    entry.hostName = QSysInfo::machineHostName();
    entry.program = QCoreApplication::applicationName();
    entry.programVersion = QStringLiteral("%1.%2.%3")
                               .arg(build::VersionMajor)
                               .arg(build::VersionMinor)
                               .arg(build::VersionRevision);
    entry.operation = operation;
    return entry;
}

void JournalEntry::setRecords(const BoardConfig &before, const BoardConfig &sent)
{
    setRecordBefore(before);
    recordSent = ConfigFile::recordObject(sent, false);
    // Cleared first, so a second call keeps no names from an earlier pair.
    secretsChanged.clear();
    // Only secret fields are compared here, byte for byte. Walking recordFields() keeps the names
    // in record order.
    for (const RecordField &field : recordFields()) {
        if (field.secret && !sameFieldBytes(before, sent, field))
            secretsChanged << QLatin1String(field.name);
    }
}

void JournalEntry::setRecordBefore(const BoardConfig &before)
{
    recordBefore = ConfigFile::recordObject(before, false);
    boardMac = before.macText();
}

QList<FieldChange> JournalEntry::changes() const
{
    const auto before = recordFile(recordBefore);
    const auto sent = recordFile(recordSent);
    if (!before || !sent)
        return {};
    // Neither record holds a password: which ones changed is kept apart.
    const QList<FieldChange> differing = recordChanges(before->record, sent->record);
    QList<FieldChange> list;
    // next walks the differing list in step with recordFields(), so the differing list must be in
    // record order. Example: fields A, secret P, B; differing [A, B]; secretsChanged [P] gives [A,
    // P with both values null, B].
    qsizetype next = 0;
    for (const RecordField &field : recordFields()) {
        const QString name = QLatin1String(field.name);
        if (field.secret && secretsChanged.contains(name))
            list.append({name, QJsonValue::Null, QJsonValue::Null, true});
        else if (next < differing.size() && differing[next].field == name)
            list.append(differing[next++]);
    }
    return list;
}

std::optional<JournalEntry> latestChange(const QList<JournalEntry> &entries)
{
    for (const JournalEntry &entry : entries) {
        // An entry with no outcomeCode counts as confirmed, since nullopt equals neither code.
        const bool confirmed = entry.outcomeCode != Outcome::WriteFailed &&
                               entry.outcomeCode != Outcome::NoConfirmation;
        // Uploads never qualify. Any other operation qualifies when it is finished, confirmed, has
        // a record before and changed at least one field.
        if (entry.finished && entry.operation != JournalEntry::Firmware && confirmed &&
            !entry.recordBefore.isEmpty() && !entry.changes().isEmpty())
            return entry;
    }
    return std::nullopt;
}

std::optional<ConfigFileContents> JournalEntry::fileBefore() const
{
    return recordFile(recordBefore);
}

std::optional<ConfigFileContents> JournalEntry::fileSent() const
{
    return recordFile(recordSent);
}

} // namespace vorlane
