#include "TeamJournal.h"

#include "JournalRecorder.h"
#include "LocalJournal.h"

#include <QJsonDocument>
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

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant jsonOrNull(const QJsonObject &object)
{
    return object.isEmpty()
               ? QVariant(QMetaType::fromType<QString>())
               : QVariant(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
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
            "record_before jsonb, record_sent jsonb, outcome text, verified boolean NOT NULL "
            "DEFAULT false, firmware_name text, firmware_size bigint, firmware_sha256 text, "
            "finished boolean NOT NULL DEFAULT false, revision bigint NOT NULL DEFAULT 0)")))
        return fail(query.lastError().text());
    // A table of an older version: its entries count as revision 0, which any sync replaces.
    if (!query.exec(QStringLiteral(
            "ALTER TABLE journal ADD COLUMN IF NOT EXISTS revision bigint NOT NULL DEFAULT 0")))
        return fail(query.lastError().text());
    m_open = true;
    return true;
}

bool TeamJournal::upsert(const QList<LocalJournal::Unsynced> &entries, QList<RefusedEntry> &refused)
{
    if (!open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection.name(), false);
    if (!db.transaction())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO journal (id, time_utc, user_name, host_name, program, program_version, "
        "operation, board_mac, tag, location, adapter, record_before, record_sent, outcome, "
        "verified, firmware_name, firmware_size, firmware_sha256, finished, revision) VALUES "
        "(CAST(? AS uuid), CAST(? AS timestamptz), ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS jsonb), "
        "CAST(? AS jsonb), ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET outcome = "
        "EXCLUDED.outcome, verified = EXCLUDED.verified, finished = EXCLUDED.finished, "
        "firmware_name = EXCLUDED.firmware_name, firmware_size = EXCLUDED.firmware_size, "
        "firmware_sha256 = EXCLUDED.firmware_sha256, revision = EXCLUDED.revision WHERE "
        "journal.revision < EXCLUDED.revision"));
    QSqlQuery savepoint(db);
    QList<RefusedEntry> left;
    for (const auto &[entry, revision] : entries) {
        const QVariantList values{entry.id.toString(QUuid::WithoutBraces),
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
                                  entry.finished ? QVariant(entry.outcome)
                                                 : QVariant(QMetaType::fromType<QString>()),
                                  entry.verified,
                                  entry.firmware ? QVariant(entry.firmware->name)
                                                 : QVariant(QMetaType::fromType<QString>()),
                                  entry.firmware ? QVariant(entry.firmware->size)
                                                 : QVariant(QMetaType::fromType<qint64>()),
                                  entry.firmware ? QVariant(entry.firmware->sha256)
                                                 : QVariant(QMetaType::fromType<QString>()),
                                  entry.finished,
                                  revision};
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        // Each entry behind a savepoint: one that the server refuses leaves the others in.
        if (!savepoint.exec(QStringLiteral("SAVEPOINT entry")))
            break;
        if (query.exec()) {
            if (!savepoint.exec(QStringLiteral("RELEASE SAVEPOINT entry")))
                break;
            continue;
        }
        left.append({entry.id, query.lastError().text().simplified()});
        if (!savepoint.exec(QStringLiteral("ROLLBACK TO SAVEPOINT entry")))
            break;
    }
    // A savepoint that fails means the connection did, not one entry.
    if (savepoint.lastError().isValid()) {
        const QString why = savepoint.lastError().text();
        db.rollback();
        return fail(why);
    }
    if (!db.commit())
        return fail(db.lastError().text());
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
