/*
 * Keeps the journal in a SQLite file through Qt SQL. open() checks the path, creates the file for
 * its owner, connects, refuses a newer schema, turns on WAL and upgrades an older schema. Every
 * other method calls open() first, so any of them can be the first use. An entry goes in as an
 * unfinished intent at revision 1 (recordIntents). It is then either completed, which marks it
 * finished and raises its revision, or deleted while still unfinished (discard). revision against
 * synced_revision lets unsynced() find rows changed since they were last copied, and lets
 * markSynced() note which revisions were sent.
 */
#include "LocalJournal.h"

#include "config/PrivateFiles.h"
#include "JournalColumns.h"
#include "SqlTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace vorlane {
namespace {

// The local journal's own columns, after the shared ones.
const QStringList OwnColumns{QStringLiteral("secrets_changed"), QStringLiteral("revision")};

QString timeText(const QDateTime &time)
{
    // Filters compare time_utc as text, so the bound is written in UTC ISO form.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

JournalEntry entryFrom(const QSqlQuery &query)
{
    JournalEntry entry = JournalColumns::entryFrom(query);
    // secrets_changed is the first column after the shared ones. The isEmpty check is needed
    // because splitting an empty string gives one empty name; a NULL value also reads as empty.
    const QString secrets = query.value(int(JournalColumns::all().size())).toString();
    entry.secretsChanged = secrets.isEmpty() ? QStringList() : secrets.split(QLatin1Char(','));
    return entry;
}

// A journal of schema 1 gets the column outcome_code, filled for the entries whose text is an
// outcome's whole text; an entry whose text names more (the fields a board did not take)
// keeps none.
bool addOutcomeCodes(QSqlQuery &query, QString &failure)
{
    bool present = false;
    if (query.exec(QStringLiteral("PRAGMA table_info(journal)"))) {
        // table_info gives one row per column, with the column name at index 1.
        while (query.next())
            present = present || query.value(1).toString() == QLatin1String("outcome_code");
    }
    query.finish();
    // The column is added only when table_info did not list it, so a second run does not fail on a
    // duplicate column.
    if (!present && !execQuery(query, failure,
                               QStringLiteral("ALTER TABLE journal ADD COLUMN outcome_code TEXT")))
        return false;
    // Only rows still without a code are filled, so existing codes are kept.
    query.prepare(QStringLiteral("UPDATE journal SET outcome_code = ? WHERE outcome = ? AND "
                                 "outcome_code IS NULL"));
    for (const Outcome outcome : Outcomes::all()) {
        // Outcomes whose text takes arguments are skipped, so entries with such texts keep
        // outcome_code NULL.
        if (Outcomes::hasArguments(outcome))
            continue;
        query.bindValue(0, Outcomes::code(outcome));
        query.bindValue(1, Outcomes::text(outcome));
        // A failing update returns false into upgradeSchema()'s transaction body, with its reason
        // in failure.
        if (!execQuery(query, failure))
            return false;
    }
    return true;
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
    // Keeps the reason and returns false, so each failing step is a single return fail(...).
    m_error = why;
    return false;
}

bool LocalJournal::open()
{
    // A failed open leaves m_open false, so a later call tries again from the start.
    if (m_open)
        return true;
    const QFileInfo info(m_path);
    // A symbolic link is refused before anything is created or opened at the path.
    if (info.isSymLink())
        return fail(QStringLiteral("é um link simbólico"));
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("não é um arquivo comum"));
    QString error;
    // Missing parent folders are made through PrivateFiles first.
    if (!PrivateFiles::makeFolders(info.absolutePath(), &error))
        return fail(error);
    // Created for its owner alone before SQLite opens it; its log files take the same
    // permissions.
    if (!info.exists() && !PrivateFiles::createEmpty(m_path, &error))
        return fail(error);
    // Registered under this journal's own connection name, so other connections in the program are
    // untouched; an invalid handle means the QSQLITE driver could not be loaded.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection.name());
    if (!db.isValid())
        return fail(QStringLiteral("o driver SQLite do Qt (QSQLITE, pacote libqt6sql6-sqlite) "
                                   "não está instalado"));
    db.setDatabaseName(m_path);
    // A statement waits up to BusyTimeoutMs for another program's lock before it fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    // SQLite reads the file only here: a file that is not a database fails now.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return fail(QStringLiteral("não é um diário válido (%1)").arg(query.lastError().text()));
    // SQLite reports user_version 0 for a new, empty file; SchemaVersion is the version this
    // program writes.
    const int version = query.value(0).toInt();
    query.finish();
    // A newer schema is refused rather than written with this program's older set of columns.
    if (version > SchemaVersion)
        return fail(QStringLiteral("o esquema do diário é da versão %1, mais nova que a deste "
                                   "programa (%2)")
                        .arg(version)
                        .arg(SchemaVersion));
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next())
        return fail(query.lastError().text());
    query.finish();
    // An upgrade failure leaves m_open false, and upgradeSchema() has already kept the reason.
    if (version < SchemaVersion && !upgradeSchema())
        return false;
    m_open = true;
    return true;
}

bool LocalJournal::upgradeSchema()
{
    // false: the connection opened in open() is fetched, not opened again.
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    QString why;
    // Under the write lock from the start: another program may be upgrading it at once, and
    // the version is read again here.
    const bool upgraded = runTransaction(
        db,
        [&](QString &failure) {
            QSqlQuery query(db);
            const auto run = [&](const QString &statement) {
                return execQuery(query, failure, statement);
            };
            // The version is read again under the lock, because another program may have upgraded
            // the file since open() read it.
            if (!run(QStringLiteral("PRAGMA user_version")) || !query.next())
                return false;
            const int version = query.value(0).toInt();
            query.finish();
            // Version 0 is a new file. The full current table, outcome_code included, is created,
            // so the version 1 step does not run and the version is set to SchemaVersion below.
            if (version == 0 &&
                !(run(QStringLiteral(
                      "CREATE TABLE IF NOT EXISTS journal (id TEXT PRIMARY KEY, time_utc TEXT NOT "
                      "NULL, user_name TEXT, host_name TEXT, program TEXT, program_version TEXT, "
                      "operation TEXT NOT NULL, board_mac TEXT, tag TEXT, location TEXT, adapter "
                      "TEXT, record_before TEXT, record_sent TEXT, secrets_changed TEXT, outcome "
                      "TEXT, outcome_code TEXT, verified INTEGER NOT NULL DEFAULT 0, "
                      "firmware_name TEXT, firmware_size INTEGER, firmware_sha256 TEXT, finished "
                      "INTEGER NOT NULL DEFAULT 0, revision INTEGER NOT NULL DEFAULT 1, "
                      "synced_revision INTEGER NOT NULL DEFAULT 0)")) &&
                  run(QStringLiteral("CREATE INDEX IF NOT EXISTS journal_board ON journal "
                                     "(board_mac, time_utc)"))))
                return false;
            if (version == 1 && !addOutcomeCodes(query, failure))
                return false;
            // If another program has already reached SchemaVersion, nothing is written.
            return version >= SchemaVersion ||
                   run(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
        },
        why, TransactionLock::Immediate);
    return upgraded || fail(why);
}

bool LocalJournal::recordIntents(const QList<JournalEntry> &entries)
{
    if (!open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    QString why;
    const bool stored = runTransaction(
        db,
        [&](QString &failure) {
            QSqlQuery query(db);
            // shared counts the shared columns. VALUES holds shared placeholders, one more for
            // secrets_changed, then a literal 1 for revision; with n shared columns that is n + 1
            // marks.
            const auto shared = qsizetype(JournalColumns::all().size());
            // An intent is the entry's first revision.
            query.prepare(
                QStringLiteral("INSERT INTO journal (%1) VALUES (%2, ?, 1)")
                    .arg(JournalColumns::names(OwnColumns),
                         QStringList(shared, QStringLiteral("?")).join(QStringLiteral(", "))));
            for (const JournalEntry &entry : entries) {
                // values must match JournalColumns::all() in count and order, because the bind
                // indices assume it.
                const QVariantList values = JournalColumns::values(entry);
                for (qsizetype i = 0; i < values.size(); ++i)
                    query.bindValue(int(i), values[i]);
                // An empty list is stored as NULL, not as an empty string; entryFrom() reads both
                // back as an empty list.
                query.bindValue(int(shared),
                                entry.secretsChanged.isEmpty()
                                    ? QVariant(QMetaType::fromType<QString>())
                                    : QVariant(entry.secretsChanged.join(QLatin1Char(','))));
                // The prepared statement is rerun for each entry. The first failure stops the loop
                // and fails the transaction.
                if (!execQuery(query, failure))
                    return false;
            }
            return true;
        },
        why);
    return stored || fail(why);
}

bool LocalJournal::complete(const QUuid &id, const JournalOutcome &outcome)
{
    if (!open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    QSqlQuery query(db);
    // finished = 0 lets an entry be completed only once. When no firmware is given, NULL is bound,
    // so coalesce keeps the stored firmware fields.
    query.prepare(QStringLiteral(
        "UPDATE journal SET outcome = ?, outcome_code = ?, verified = ?, finished = 1, "
        "revision = revision + 1, "
        "firmware_name = coalesce(?, firmware_name), firmware_size = coalesce(?, firmware_size), "
        "firmware_sha256 = coalesce(?, firmware_sha256) WHERE id = ? AND finished = 0"));
    query.addBindValue(outcome.outcome);
    // Values are bound by position in the order of the ? marks. A typed null QVariant binds SQL
    // NULL when the outcome has no code.
    query.addBindValue(outcome.code ? QVariant(Outcomes::code(*outcome.code))
                                    : QVariant(QMetaType::fromType<QString>()));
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
    // Zero rows means the id is unknown or already finished, and both are reported as an error.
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
    // Only an unfinished intent is deleted. Matching no row is not an error.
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
    // Each filter appends its condition and its value together, because the values are bound by
    // position.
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
    QString sql = QStringLiteral("SELECT %1 FROM journal").arg(JournalColumns::names(OwnColumns));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // Newest first; rowid puts the later insertion first when two entries share a time, as
    // latestChange() expects.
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
    // Rows that were inserted or completed since their last markSynced() qualify. An intent starts
    // at revision 1 against a synced_revision of 0. Oldest first.
    if (!query.exec(QStringLiteral("SELECT %1 FROM journal WHERE revision <> synced_revision "
                                   "ORDER BY time_utc, rowid")
                        .arg(JournalColumns::names(OwnColumns)))) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    QList<Unsynced> list;
    while (query.next())
        list.append(
            {entryFrom(query), query.value(int(JournalColumns::all().size()) + 1).toLongLong()});
    return list;
}

bool LocalJournal::markSynced(const QList<Unsynced> &sent)
{
    if (!open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    QString why;
    const bool marked = runTransaction(
        db,
        [&](QString &failure) {
            QSqlQuery query(db);
            // Matching on revision keeps newer work unsynced. For example, a row sent at revision
            // 1 and completed to revision 2 in the meantime matches nothing, and stays in
            // unsynced().
            query.prepare(QStringLiteral(
                "UPDATE journal SET synced_revision = ? WHERE id = ? AND revision = ?"));
            for (const Unsynced &item : sent) {
                query.bindValue(0, item.revision);
                query.bindValue(1, item.entry.id.toString(QUuid::WithoutBraces));
                query.bindValue(2, item.revision);
                // A failure returns false from the body, ending the transaction with its reason.
                if (!execQuery(query, failure))
                    return false;
            }
            return true;
        },
        why);
    return marked || fail(why);
}

} // namespace vorlane
