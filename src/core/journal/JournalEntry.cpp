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

QString JournalChange::text() const
{
    if (secret)
        return QStringLiteral("%1: (alterada)").arg(field);
    return QStringLiteral("%1: %2 → %3").arg(field, fieldValueText(before), fieldValueText(after));
}

QJsonObject JournalChange::toJson() const
{
    if (secret)
        return {{QStringLiteral("field"), field},
                {QStringLiteral("before"), QJsonValue::Null},
                {QStringLiteral("after"), QStringLiteral("(alterada)")}};
    return {{QStringLiteral("field"), field},
            {QStringLiteral("before"), before},
            {QStringLiteral("after"), after}};
}

std::optional<JournalFirmware> JournalFirmware::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return JournalFirmware{QFileInfo(path).fileName(), file.size(),
                           QString::fromLatin1(hash.result().toHex())};
}

JournalFirmware JournalFirmware::fromBytes(const QString &path, const QByteArray &bytes)
{
    return JournalFirmware{
        QFileInfo(path).fileName(), bytes.size(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())};
}

JournalEntry JournalEntry::create(const QString &operation)
{
    JournalEntry entry;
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
    secretsChanged.clear();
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

QList<JournalChange> JournalEntry::changes() const
{
    QList<JournalChange> list;
    if (recordSent.isEmpty())
        return list;
    for (const RecordField &field : recordFields()) {
        const QString name = QLatin1String(field.name);
        if (field.secret) {
            if (secretsChanged.contains(name))
                list.append({name, QJsonValue::Null, QJsonValue::Null, true});
            continue;
        }
        const QJsonValue before = recordBefore.value(name);
        const QJsonValue after = recordSent.value(name);
        if (before != after)
            list.append({name, before, after, false});
    }
    return list;
}

std::optional<ConfigFileContents> JournalEntry::fileBefore() const
{
    if (recordBefore.isEmpty())
        return std::nullopt;
    const QJsonObject document{{QStringLiteral("format"), QLatin1String(ConfigFile::FormatName)},
                               {QStringLiteral("version"), ConfigFile::FormatVersion},
                               {QStringLiteral("record"), recordBefore}};
    return ConfigFile::fromJson(QJsonDocument(document).toJson()).contents;
}

} // namespace vorlane
