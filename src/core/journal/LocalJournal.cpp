#include "LocalJournal.h"

#include "config/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace vorlane {
namespace {

const QString Columns = QStringLiteral(
    "id, time_utc, user_name, host_name, program, program_version, operation, board_mac, tag, "
    "location, adapter, record_before, record_sent, secrets_changed, outcome, verified, "
    "firmware_name, firmware_size, firmware_sha256, finished, revision");

QString jsonText(const QJsonObject &object)
{
    return object.isEmpty()
               ? QString()
               : QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject jsonObject(const QVariant &value)
{
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

JournalEntry entryFrom(const QSqlQuery &query)
{
    JournalEntry entry;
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
    const QString secrets = query.value(13).toString();
    entry.secretsChanged = secrets.isEmpty() ? QStringList() : secrets.split(QLatin1Char(','));
    entry.outcome = query.value(14).toString();
    entry.verified = query.value(15).toInt() != 0;
    if (!query.value(16).isNull())
        entry.firmware = JournalFirmware{query.value(16).toString(), query.value(17).toLongLong(),
                                         query.value(18).toString()};
    entry.finished = query.value(19).toInt() != 0;
    return entry;
}

} // namespace

LocalJournal::LocalJournal(QString path)
    : m_path(std::move(path))
    , m_connection(QStringLiteral("vorlane-journal-"))
{}

// The connection goes with its name.
LocalJournal::~LocalJournal() = default;

bool LocalJournal::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool LocalJournal::open()
{
    if (m_open)
        return true;
    const QFileInfo info(m_path);
    if (info.isSymLink())
        return fail(QStringLiteral("é um link simbólico"));
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("não é um arquivo comum"));
    QString error;
    if (!PrivateFiles::makeFolders(info.absolutePath(), &error))
        return fail(error);
    // Created for its owner alone before SQLite opens it; its log files take the same
    // permissions.
    if (!info.exists() && !PrivateFiles::createEmpty(m_path, &error))
        return fail(error);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection.name());
    if (!db.isValid())
        return fail(QStringLiteral("o driver SQLite do Qt (QSQLITE, pacote libqt6sql6-sqlite) "
                                   "não está instalado"));
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    // SQLite reads the file only here: a file that is not a database fails now.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return fail(QStringLiteral("não é um diário válido (%1)").arg(query.lastError().text()));
    const int version = query.value(0).toInt();
    query.finish();
    if (version > SchemaVersion)
        return fail(QStringLiteral("o esquema do diário é da versão %1, mais nova que a deste "
                                   "programa (%2)")
                        .arg(version)
                        .arg(SchemaVersion));
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next())
        return fail(query.lastError().text());
    query.finish();
    if (version < SchemaVersion && !createSchema())
        return false;
    m_open = true;
    return true;
}

bool LocalJournal::createSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    if (!db.transaction())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    // Another program may have created it meanwhile: the version is read again under the lock.
    const QStringList statements{
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS journal (id TEXT PRIMARY KEY, time_utc TEXT NOT NULL, "
            "user_name TEXT, host_name TEXT, program TEXT, program_version TEXT, operation TEXT "
            "NOT NULL, board_mac TEXT, tag TEXT, location TEXT, adapter TEXT, record_before "
            "TEXT, record_sent TEXT, secrets_changed TEXT, outcome TEXT, verified INTEGER NOT "
            "NULL DEFAULT 0, firmware_name TEXT, firmware_size INTEGER, firmware_sha256 TEXT, "
            "finished INTEGER NOT NULL DEFAULT 0, revision INTEGER NOT NULL DEFAULT 1, "
            "synced_revision INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS journal_board ON journal (board_mac, time_utc)"),
        QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion)};
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            const QString why = query.lastError().text();
            db.rollback();
            return fail(why);
        }
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return true;
}

bool LocalJournal::recordIntents(const QList<JournalEntry> &entries)
{
    if (!open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    if (!db.transaction())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO journal (%1) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)")
                      .arg(Columns));
    for (const JournalEntry &entry : entries) {
        const QVariantList values{entry.id.toString(QUuid::WithoutBraces),
                                  timeText(entry.timeUtc),
                                  entry.userName,
                                  entry.hostName,
                                  entry.program,
                                  entry.programVersion,
                                  entry.operation,
                                  entry.boardMac,
                                  textOrNull(entry.tag),
                                  textOrNull(entry.location),
                                  textOrNull(entry.adapter),
                                  textOrNull(jsonText(entry.recordBefore)),
                                  textOrNull(jsonText(entry.recordSent)),
                                  textOrNull(entry.secretsChanged.join(QLatin1Char(','))),
                                  entry.finished ? QVariant(entry.outcome)
                                                 : QVariant(QMetaType::fromType<QString>()),
                                  entry.verified ? 1 : 0,
                                  entry.firmware ? QVariant(entry.firmware->name)
                                                 : QVariant(QMetaType::fromType<QString>()),
                                  entry.firmware ? QVariant(entry.firmware->size)
                                                 : QVariant(QMetaType::fromType<qint64>()),
                                  entry.firmware ? QVariant(entry.firmware->sha256)
                                                 : QVariant(QMetaType::fromType<QString>()),
                                  entry.finished ? 1 : 0};
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec()) {
            const QString why = query.lastError().text();
            db.rollback();
            return fail(why);
        }
    }
    if (!db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        return fail(why);
    }
    return true;
}

bool LocalJournal::complete(const QUuid &id, const JournalOutcome &outcome)
{
    if (!open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "UPDATE journal SET outcome = ?, verified = ?, finished = 1, revision = revision + 1, "
        "firmware_name = coalesce(?, firmware_name), firmware_size = coalesce(?, firmware_size), "
        "firmware_sha256 = coalesce(?, firmware_sha256) WHERE id = ? AND finished = 0"));
    query.addBindValue(outcome.outcome);
    query.addBindValue(outcome.verified ? 1 : 0);
    const auto &firmware = outcome.firmware;
    query.addBindValue(firmware ? QVariant(firmware->name)
                                : QVariant(QMetaType::fromType<QString>()));
    query.addBindValue(firmware ? QVariant(firmware->size)
                                : QVariant(QMetaType::fromType<qint64>()));
    query.addBindValue(firmware ? QVariant(firmware->sha256)
                                : QVariant(QMetaType::fromType<QString>()));
    query.addBindValue(id.toString(QUuid::WithoutBraces));
    // One statement: SQLite runs it as a transaction of its own.
    if (!query.exec())
        return fail(query.lastError().text());
    if (query.numRowsAffected() != 1)
        return fail(QStringLiteral("a entrada %1 não está no diário ou já foi concluída")
                        .arg(id.toString(QUuid::WithoutBraces)));
    return true;
}

bool LocalJournal::discard(const QUuid &id)
{
    if (!open())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection.name(), false));
    query.prepare(QStringLiteral("DELETE FROM journal WHERE id = ? AND finished = 0"));
    query.addBindValue(id.toString(QUuid::WithoutBraces));
    if (!query.exec())
        return fail(query.lastError().text());
    return true;
}

std::optional<QList<JournalEntry>> LocalJournal::entries(const JournalQuery &filter)
{
    if (!open())
        return std::nullopt;
    QStringList conditions;
    QVariantList values;
    if (!filter.boardMac.isEmpty()) {
        conditions << QStringLiteral("board_mac = ?");
        values << filter.boardMac;
    }
    if (filter.since) {
        conditions << QStringLiteral("time_utc >= ?");
        values << timeText(*filter.since);
    }
    if (filter.id) {
        conditions << QStringLiteral("id = ?");
        values << filter.id->toString(QUuid::WithoutBraces);
    }
    QString sql = QStringLiteral("SELECT %1 FROM journal").arg(Columns);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY time_utc DESC, rowid DESC");
    QSqlQuery query(QSqlDatabase::database(m_connection.name(), false));
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &value : std::as_const(values))
        query.addBindValue(value);
    if (!query.exec()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    QList<JournalEntry> list;
    while (query.next())
        list.append(entryFrom(query));
    return list;
}

std::optional<QList<LocalJournal::Unsynced>> LocalJournal::unsynced()
{
    if (!open())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection.name(), false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM journal WHERE revision <> synced_revision "
                                   "ORDER BY time_utc, rowid")
                        .arg(Columns))) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    QList<Unsynced> list;
    while (query.next())
        list.append({entryFrom(query), query.value(20).toLongLong()});
    return list;
}

bool LocalJournal::markSynced(const QList<Unsynced> &sent)
{
    if (!open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    if (!db.transaction())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("UPDATE journal SET synced_revision = ? WHERE id = ? AND revision = ?"));
    for (const Unsynced &item : sent) {
        query.bindValue(0, item.revision);
        query.bindValue(1, item.entry.id.toString(QUuid::WithoutBraces));
        query.bindValue(2, item.revision);
        if (!query.exec()) {
            const QString why = query.lastError().text();
            db.rollback();
            return fail(why);
        }
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return true;
}

} // namespace vorlane
