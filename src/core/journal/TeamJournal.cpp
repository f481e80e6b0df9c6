#include "TeamJournal.h"

#include "JournalColumns.h"
#include "JournalRecorder.h"
#include "LocalJournal.h"
#include "SqlTransaction.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <algorithm>

namespace vorlane {
namespace {

// The upsert of one entry: its columns bound once, as the local journal binds them, then its
// revision; an entry already there takes only a newer revision's completion.
QString upsertStatement()
{
    QStringList places;
    QStringList completion;
    for (const JournalColumn &column : JournalColumns::all()) {
        places << (column.teamType
                       ? QStringLiteral("CAST(? AS %1)").arg(QLatin1String(column.teamType))
                       : QStringLiteral("?"));
        if (column.completion)
            completion << QStringLiteral("%1 = EXCLUDED.%1").arg(QLatin1String(column.name));
    }
    return QStringLiteral("INSERT INTO journal (%1) VALUES (%2, ?) ON CONFLICT (id) DO UPDATE SET "
                          "%3, revision = EXCLUDED.revision WHERE journal.revision < "
                          "EXCLUDED.revision")
        .arg(JournalColumns::names({QStringLiteral("revision")}), places.join(QStringLiteral(", ")),
             completion.join(QStringLiteral(", ")));
}

QString decoded(const QString &part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// password=VALUE, in a URI's query or in libpq's key=value form; VALUE may be quoted.
const QRegularExpression &passwordSetting()
{
    static const QRegularExpression setting(
        QStringLiteral("(\\bpassword\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|[^\\s&#]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return setting;
}

// The user part of a URI up to its last '@', so that an '@' typed in a password is not
// taken for its end; the password starts at its first ':'.
qsizetype uriPasswordStart(const QString &url, qsizetype *end)
{
    static const QRegularExpression scheme(QStringLiteral("^postgres(?:ql)?://"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = scheme.match(url);
    if (!match.hasMatch())
        return -1;
    const qsizetype start = match.capturedEnd();
    const qsizetype query = url.indexOf(QLatin1Char('?'), start);
    *end = url.lastIndexOf(QLatin1Char('@'), query < 0 ? -1 : query);
    if (*end < start)
        return -1;
    const qsizetype colon = url.indexOf(QLatin1Char(':'), start);
    return colon >= 0 && colon < *end ? colon + 1 : -1;
}

bool carriesPassword(const QString &url)
{
    qsizetype end = 0;
    return uriPasswordStart(url, &end) >= 0 || passwordSetting().match(url).hasMatch();
}

} // namespace

std::optional<TeamJournalAddress> TeamJournalAddress::parse(const QString &url, QString *error)
{
    static const QRegularExpression form(
        QStringLiteral("^postgres(?:ql)?://(?:([^@/:]+)@)?([^@/:]*)(?::([0-9]{1,5}))?/([^/?#]+)$"));
    if (carriesPassword(url)) {
        *error = QStringLiteral("a senha não vai no endereço: ponha-a em ~/.pgpass");
        return std::nullopt;
    }
    const QRegularExpressionMatch match = form.match(url);
    if (!match.hasMatch() || match.captured(2).isEmpty()) {
        *error = QStringLiteral("esperado postgresql://usuário@servidor:porta/banco");
        return std::nullopt;
    }
    TeamJournalAddress address;
    address.user = decoded(match.captured(1));
    address.host = decoded(match.captured(2));
    if (!match.captured(3).isEmpty()) {
        address.port = match.captured(3).toInt();
        if (address.port < 1 || address.port > 65535) {
            *error = QStringLiteral("porta fora do intervalo (1 a 65535)");
            return std::nullopt;
        }
    }
    address.database = decoded(match.captured(4));
    return address;
}

QString TeamJournalAddress::shown(const QString &url)
{
    QString text = url;
    text.replace(passwordSetting(), QStringLiteral("\\1***"));
    qsizetype end = 0;
    const qsizetype start = uriPasswordStart(text, &end);
    if (start >= 0)
        text.replace(start, end - start, QStringLiteral("***"));
    return text;
}

TeamJournal::TeamJournal(QString url)
    : m_url(std::move(url))
    , m_connection(QStringLiteral("vorlane-team-journal-"))
{}

// The connection goes with its name.
TeamJournal::~TeamJournal() = default;

bool TeamJournal::fail(const QString &why)
{
    // The driver's text and the server's, on one line.
    m_error = why.simplified();
    return false;
}

bool TeamJournal::open()
{
    if (m_open)
        return true;
    QString error;
    const auto address = TeamJournalAddress::parse(m_url, &error);
    if (!address)
        return fail(error);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection.name());
    if (!db.isValid())
        return fail(QStringLiteral("o driver PostgreSQL do Qt (QPSQL, pacote libqt6sql6-psql) "
                                   "não está instalado"));
    db.setHostName(address->host);
    db.setPort(address->port);
    db.setDatabaseName(address->database);
    if (!address->user.isEmpty())
        db.setUserName(address->user);
    // A server that does not answer must not hold the command for long.
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=vorlane"));
    if (!db.open())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS journal (id uuid PRIMARY KEY, time_utc timestamptz NOT "
            "NULL, user_name text, host_name text, program text, program_version text, "
            "operation text NOT NULL, board_mac text, tag text, location text, adapter text, "
            "record_before jsonb, record_sent jsonb, outcome text, outcome_code text, verified "
            "boolean NOT NULL DEFAULT false, firmware_name text, firmware_size bigint, "
            "firmware_sha256 text, finished boolean NOT NULL DEFAULT false, revision bigint NOT "
            "NULL DEFAULT 0)")))
        return fail(query.lastError().text());
    // A table of an older version: its entries count as revision 0, which any sync replaces.
    if (!query.exec(QStringLiteral(
            "ALTER TABLE journal ADD COLUMN IF NOT EXISTS revision bigint NOT NULL DEFAULT 0")))
        return fail(query.lastError().text());
    // And without outcome_code: its entries have none until a newer revision of them comes.
    if (!query.exec(
            QStringLiteral("ALTER TABLE journal ADD COLUMN IF NOT EXISTS outcome_code text")))
        return fail(query.lastError().text());
    m_open = true;
    return true;
}

bool TeamJournal::upsert(const QList<LocalJournal::Unsynced> &entries, QList<RefusedEntry> &refused)
{
    if (!open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    QList<RefusedEntry> left;
    QString why;
    const bool stored = runTransaction(
        db,
        [&](QString &failure) {
            QSqlQuery query(db);
            query.prepare(upsertStatement());
            QSqlQuery savepoint(db);
            for (const auto &[entry, revision] : entries) {
                const QVariantList values = JournalColumns::values(entry);
                for (qsizetype i = 0; i < values.size(); ++i)
                    query.bindValue(int(i), values[i]);
                query.bindValue(int(values.size()), revision);
                // Each entry behind a savepoint: one that the server refuses leaves the others in.
                // A savepoint that fails means the connection did, not one entry.
                if (!execQuery(savepoint, failure, QStringLiteral("SAVEPOINT entry")))
                    return false;
                const bool taken = query.exec();
                if (!taken)
                    left.append({entry.id, query.lastError().text().simplified()});
                if (!execQuery(savepoint, failure,
                               taken ? QStringLiteral("RELEASE SAVEPOINT entry")
                                     : QStringLiteral("ROLLBACK TO SAVEPOINT entry")))
                    return false;
            }
            return true;
        },
        why);
    if (!stored)
        return fail(why);
    refused = left;
    return true;
}

QStringList JournalSyncResult::refusalTexts() const
{
    QStringList texts;
    for (const RefusedEntry &entry : refused)
        texts << QStringLiteral("diário da equipe %1: a entrada %2 foi recusada (%3)")
                     .arg(team, entry.id.toString(QUuid::WithoutBraces), entry.why);
    return texts;
}

JournalSyncResult syncTeamJournal(LocalJournal &local, TeamJournal &team)
{
    JournalSyncResult result;
    result.team = team.location();
    const auto pending = local.unsynced();
    if (!pending) {
        result.problem = journalProblem(local);
        return result;
    }
    if (pending->isEmpty()) {
        result.ok = true;
        return result;
    }
    if (!team.upsert(*pending, result.refused)) {
        result.problem =
            QStringLiteral("diário da equipe %1: %2").arg(team.location(), team.errorText());
        return result;
    }
    // The refused ones stay due and go again at the next sync.
    QList<LocalJournal::Unsynced> stored;
    for (const auto &item : *pending) {
        if (std::none_of(result.refused.cbegin(), result.refused.cend(),
                         [&](const RefusedEntry &refused) { return refused.id == item.entry.id; }))
            stored << item;
    }
    // Should this fail, the next sync sends them again: the upsert stores each once.
    if (!local.markSynced(stored)) {
        result.problem = journalProblem(local);
        return result;
    }
    result.ok = true;
    result.sent = stored.size();
    return result;
}

} // namespace vorlane
