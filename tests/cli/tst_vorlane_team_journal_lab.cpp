// The team journal against a real PostgreSQL server: a throwaway cluster, started as the
// postgres account on a Unix socket in a temporary folder (no TCP; for vorlane.exe under
// Wine, whose client library speaks TCP, also on 127.0.0.1 of the lab), with a password that
// only ~/.pgpass (here PGPASSFILE) gives. Entries arrive at the end of each vorlane run;
// with the server stopped they wait in the local journal and arrive once at the next
// vorlane journal sync. An entry that the server refuses waits alone; an older revision of an
// entry never replaces a newer one; a table without the revision or outcome_code column gets
// it. No message shows a password put in the address.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"
#include "journal/TeamJournal.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vorlane::JournalEntry;
using vorlane::LocalJournal;
using vorlane::RefusedEntry;
using vorlane::TeamJournal;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::VorlaneRun;
using vorlane::test::vorlaneRunsUnderWine;

namespace {

constexpr auto mac = &BoardSimProcess::labBoardMac;
constexpr auto boards = &BoardSimProcess::labBoardArguments;
constexpr int Port = 55432;
const QString Password = u"equipe-7"_s;

QString pgBin(const QString &tool)
{
    const QStringList majors =
        QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return majors.isEmpty() ? QString()
                            : u"/usr/lib/postgresql/%1/bin/%2"_s.arg(majors.last(), tool);
}

struct Ran
{
    int status = -1;
    QString out;
};

// A PostgreSQL tool, as the postgres account when asked (initdb and pg_ctl refuse root).
Ran tool(const QString &name, const QStringList &arguments, bool asPostgres = false)
{
    QProcess process;
    if (asPostgres)
        process.start(u"runuser"_s,
                      QStringList{u"-u"_s, u"postgres"_s, u"--"_s, pgBin(name)} + arguments);
    else
        process.start(pgBin(name), arguments);
    Ran ran;
    if (!process.waitForFinished(60000))
        return ran;
    ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return ran;
}

} // namespace

class TestVorlaneTeamJournalLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void entriesArriveOnce();
    void refusedEntryWaits();
    void controlCharacterRefusedAlone();
    void olderRevisionNeverReplacesNewer();
    void olderTableGetsRevision();
    void passwordNeverShown();

private:
    bool startServer();
    bool stopServer();
    // One value from the team's database (or another), through psql.
    QString query(const QString &sql, const QString &database = u"team"_s);
    // The address of a database of the throwaway server.
    QString url(const QString &database) const;

    QTemporaryDir m_dir{u"/tmp/vorlane-pg-XXXXXX"_s};
    bool m_started = false;
};

void TestVorlaneTeamJournalLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    if (::geteuid() != 0)
        QSKIP("a throwaway PostgreSQL cluster needs root (to run it as the postgres account)");
    QVERIFY2(QFile::exists(pgBin(u"initdb"_s)), "PostgreSQL's server (package postgresql) is "
                                                "not installed");
    QVERIFY(m_dir.isValid());
    // The folder holds the cluster, the server's socket and the password files.
    QVERIFY(QProcess::execute(u"chown"_s, {u"postgres:"_s, m_dir.path()}) == 0);
    const QString pwfile = m_dir.filePath(u"pw"_s);
    {
        QFile file(pwfile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Password.toUtf8() + '\n');
    }
    QVERIFY(QProcess::execute(u"chown"_s, {u"postgres:"_s, pwfile}) == 0);
    const Ran init = tool(u"initdb"_s,
                          {u"-D"_s, m_dir.filePath(u"data"_s), u"-U"_s, u"postgres"_s,
                           u"--auth=scram-sha-256"_s, u"--pwfile"_s, pwfile},
                          true);
    QVERIFY2(init.status == 0, qPrintable(init.out));
    // The password reaches libpq only through the password file, as ~/.pgpass would.
    const QString pgpass = m_dir.filePath(u"pgpass"_s);
    {
        QFile file(pgpass);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        file.write(u"*:%1:*:postgres:%2\n"_s.arg(Port).arg(Password).toUtf8());
    }
    qputenv("PGPASSFILE", QFile::encodeName(pgpass));
    QVERIFY(startServer());
    const Ran created = tool(u"createdb"_s, {u"-h"_s, m_dir.path(), u"-p"_s, QString::number(Port),
                                             u"-U"_s, u"postgres"_s, u"team"_s});
    QVERIFY2(created.status == 0, qPrintable(created.out));
    qputenv("VORLANE_TEAM_JOURNAL", url(u"team"_s).toUtf8());
    qputenv("VORLANE_JOURNAL", QFile::encodeName(m_dir.filePath(u"local/journal.sqlite"_s)));
}

void TestVorlaneTeamJournalLab::cleanupTestCase()
{
    if (m_started)
        stopServer();
}

bool TestVorlaneTeamJournalLab::startServer()
{
    const Ran started = tool(u"pg_ctl"_s,
                             {u"-D"_s, m_dir.filePath(u"data"_s), u"-l"_s,
                              m_dir.filePath(u"server.log"_s), u"-w"_s, u"-o"_s,
                              u"-k %1 -p %2 -c listen_addresses='%3'"_s.arg(m_dir.path())
                                  .arg(Port)
                                  .arg(vorlaneRunsUnderWine() ? u"127.0.0.1"_s : QString()),
                              u"start"_s},
                             true);
    if (started.status != 0)
        qWarning("%s", qPrintable(started.out));
    m_started = started.status == 0;
    return m_started;
}

bool TestVorlaneTeamJournalLab::stopServer()
{
    const Ran stopped =
        tool(u"pg_ctl"_s,
             {u"-D"_s, m_dir.filePath(u"data"_s), u"-w"_s, u"-m"_s, u"fast"_s, u"stop"_s}, true);
    m_started = stopped.status != 0;
    return stopped.status == 0;
}

QString TestVorlaneTeamJournalLab::query(const QString &sql, const QString &database)
{
    const Ran ran = tool(u"psql"_s, {u"-h"_s, m_dir.path(), u"-p"_s, QString::number(Port), u"-U"_s,
                                     u"postgres"_s, u"-d"_s, database, u"-Atc"_s, sql});
    return ran.status == 0 ? ran.out.trimmed() : u"(psql failed: %1)"_s.arg(ran.out);
}

QString TestVorlaneTeamJournalLab::url(const QString &database) const
{
    // Built by concatenation: arg() would take the encoded "%2F" for a place marker.
    const QString host = vorlaneRunsUnderWine()
                             ? u"127.0.0.1"_s
                             : QString::fromLatin1(QUrl::toPercentEncoding(m_dir.path()));
    return u"postgresql://postgres@"_s + host + u":"_s + QString::number(Port) + u"/"_s + database;
}

void TestVorlaneTeamJournalLab::entriesArriveOnce()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));

    // With the server up, the entry arrives at the end of the run, finished.
    VorlaneRun run = runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2001"_s});
    QVERIFY2(run.status == 0 && !run.err.contains(u"aviso"_s), qPrintable(run.describe()));
    QCOMPARE(query(u"SELECT count(*) FROM journal"_s), u"1"_s);
    QCOMPARE(query(u"SELECT operation || '|' || board_mac || '|' || outcome || '|' || finished "
                   "|| '|' || (record_before->>'Port') || '|' || (record_sent->>'Port') || '|' "
                   "|| (record_sent ? 'TCPPass') FROM journal"_s),
             u"write|%1|Gravação completa|true|4001|2001|false"_s.arg(mac(0)));
    // The outcome's code goes beside its text.
    QCOMPARE(query(u"SELECT outcome_code FROM journal"_s), u"write-complete"_s);

    // Stopped: the command still succeeds, says the entries wait, and they do.
    QVERIFY(stopServer());
    run = runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2002"_s});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(u"vorlane write: aviso: diário da equipe postgresql://"_s) &&
                 run.err.contains(u"vorlane journal sync"_s),
             qPrintable(run.err));
    run = runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2003"_s});
    QCOMPARE(run.status, 0);
    run = runVorlane({u"journal"_s, u"sync"_s});
    QCOMPARE(run.status, 8);

    QVERIFY(startServer());
    QCOMPARE(query(u"SELECT count(*) FROM journal"_s), u"1"_s);
    run = runVorlane({u"journal"_s, u"sync"_s, u"--json"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QCOMPARE(run.json().value(u"sent"_s).toInt(), 2);
    QCOMPARE(query(u"SELECT count(*) || '/' || count(DISTINCT id) || '/' || "
                   "count(*) FILTER (WHERE finished) FROM journal"_s),
             u"3/3/3"_s);
    QCOMPARE(
        query(u"SELECT string_agg(record_sent->>'Port', ',' ORDER BY time_utc) FROM journal"_s),
        u"2001,2002,2003"_s);
    // Nothing waits any more: a second sync sends nothing and stores nothing twice.
    run = runVorlane({u"journal"_s, u"sync"_s, u"--json"_s});
    QCOMPARE(run.json().value(u"sent"_s).toInt(), 0);
    QCOMPARE(query(u"SELECT count(*) FROM journal"_s), u"3"_s);
    // The local journal holds the same entries.
    run = runVorlane({u"history"_s, u"--json"_s});
    QCOMPARE(run.json().value(u"entries"_s).toArray().size(), 3);
}

// A server that refuses one entry (here a rule of the table, as a cell with a character it
// cannot store would be) takes the others; the refused one is told and goes at a later sync.
void TestVorlaneTeamJournalLab::refusedEntryWaits()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));
    QCOMPARE(query(u"ALTER TABLE journal ADD CONSTRAINT no_2999 CHECK "
                   "(record_sent->>'Port' <> '2999')"_s),
             u"ALTER TABLE"_s);
    const QString before = query(u"SELECT count(*) FROM journal"_s);

    VorlaneRun run = runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2999"_s});
    QCOMPARE(run.status, 0);
    const QString refused = runVorlane({u"history"_s, u"--json"_s})
                                .json()
                                .value(u"entries"_s)
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(u"id"_s)
                                .toString();
    QVERIFY2(run.err.contains(u"vorlane write: aviso: diário da equipe postgresql://"_s) &&
                 run.err.contains(refused) && run.err.contains(u"no_2999"_s),
             qPrintable(run.err));
    // The next run's entry goes up although the refused one is sent with it again.
    run = runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=3000"_s});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(refused), qPrintable(run.err));
    QCOMPARE(query(u"SELECT count(*) FROM journal"_s), QString::number(before.toInt() + 1));
    QCOMPARE(query(u"SELECT count(*) FROM journal WHERE record_sent->>'Port' = '3000'"_s), u"1"_s);

    run = runVorlane({u"journal"_s, u"sync"_s, u"--json"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QCOMPARE(run.json().value(u"sent"_s).toInt(), 0);
    const QJsonArray list = run.json().value(u"refused"_s).toArray();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).toObject().value(u"id"_s).toString(), refused);
    QVERIFY(list.at(0).toObject().value(u"error"_s).toString().contains(u"no_2999"_s));

    QCOMPARE(query(u"ALTER TABLE journal DROP CONSTRAINT no_2999"_s), u"ALTER TABLE"_s);
    run = runVorlane({u"journal"_s, u"sync"_s, u"--json"_s});
    QCOMPARE(run.json().value(u"sent"_s).toInt(), 1);
    QCOMPARE(run.json().value(u"refused"_s).toArray().size(), 0);
    QCOMPARE(query(u"SELECT count(*) FROM journal"_s), QString::number(before.toInt() + 2));
}

// A tag with a character that the server cannot store (NUL) makes it refuse that entry; a tag
// with another control character is stored, and so are the entries sent with them.
void TestVorlaneTeamJournalLab::controlCharacterRefusedAlone()
{
    JournalEntry nul = JournalEntry::create(JournalEntry::Write);
    nul.tag = u"linha"_s + QChar(0) + u"1"_s;
    JournalEntry control = JournalEntry::create(JournalEntry::Write);
    control.tag = u"linha\x01"_s + u"2"_s;
    const JournalEntry plain = JournalEntry::create(JournalEntry::Write);
    TeamJournal team(url(u"team"_s));
    QList<RefusedEntry> refused;
    QVERIFY2(team.upsert({{nul, 1}, {control, 1}, {plain, 1}}, refused),
             qPrintable(team.errorText()));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).id, nul.id);
    QVERIFY(!refused.at(0).why.isEmpty());
    QCOMPARE(
        query(u"SELECT count(*) FROM journal WHERE id IN ('%1', '%2')"_s.arg(
            control.id.toString(QUuid::WithoutBraces), plain.id.toString(QUuid::WithoutBraces))),
        u"2"_s);
}

// Two syncs at once: the one that read an entry before its outcome may store last; the
// server keeps the newer revision all the same.
void TestVorlaneTeamJournalLab::olderRevisionNeverReplacesNewer()
{
    JournalEntry entry = JournalEntry::create(JournalEntry::Write);
    entry.boardMac = u"02:00:0A:4D:00:0B"_s;
    JournalEntry completed = entry;
    completed.finished = true;
    completed.outcome = u"Gravação completa"_s;
    TeamJournal team(url(u"team"_s));
    QList<RefusedEntry> refused;
    QVERIFY2(team.upsert({{completed, 2}}, refused), qPrintable(team.errorText()));
    QVERIFY2(team.upsert({{entry, 1}}, refused), qPrintable(team.errorText()));
    QCOMPARE(refused.size(), 0);
    const QString row = u"SELECT outcome || '|' || finished || '|' || revision FROM journal "
                        "WHERE id = '%1'"_s.arg(entry.id.toString(QUuid::WithoutBraces));
    QCOMPARE(query(row), u"Gravação completa|true|2"_s);
    // A newer revision does replace it.
    completed.outcome = u"Falha ao gravar"_s;
    QVERIFY2(team.upsert({{completed, 3}}, refused), qPrintable(team.errorText()));
    QCOMPARE(query(row), u"Falha ao gravar|true|3"_s);
}

// A team table made before the revision and outcome_code columns gets them; its entries count
// as revision 0.
void TestVorlaneTeamJournalLab::olderTableGetsRevision()
{
    const Ran created = tool(u"createdb"_s, {u"-h"_s, m_dir.path(), u"-p"_s, QString::number(Port),
                                             u"-U"_s, u"postgres"_s, u"older"_s});
    QVERIFY2(created.status == 0, qPrintable(created.out));
    const QString made =
        query(u"CREATE TABLE journal (id uuid PRIMARY KEY, time_utc timestamptz NOT NULL, "
              "user_name text, host_name text, program text, program_version text, "
              "operation text NOT NULL, board_mac text, tag text, location text, adapter "
              "text, record_before jsonb, record_sent jsonb, outcome text, verified boolean "
              "NOT NULL DEFAULT false, firmware_name text, firmware_size bigint, "
              "firmware_sha256 text, finished boolean NOT NULL DEFAULT false); INSERT INTO "
              "journal (id, time_utc, operation, outcome) VALUES "
              "('00000000-0000-4000-8000-000000000001', now(), 'write', 'antiga')"_s,
              u"older"_s);
    QVERIFY2(made.endsWith(u"INSERT 0 1"_s), qPrintable(made));
    JournalEntry entry = JournalEntry::create(JournalEntry::Write);
    entry.id = QUuid::fromString(u"00000000-0000-4000-8000-000000000001"_s);
    entry.finished = true;
    entry.outcome = u"Gravação completa"_s;
    entry.outcomeCode = vorlane::Outcome::WriteComplete;
    TeamJournal team(url(u"older"_s));
    QList<RefusedEntry> refused;
    QVERIFY2(team.upsert({{entry, 1}}, refused), qPrintable(team.errorText()));
    QCOMPARE(query(u"SELECT outcome || '|' || revision FROM journal"_s, u"older"_s),
             u"Gravação completa|1"_s);
    // And the column outcome_code.
    QCOMPARE(query(u"SELECT outcome_code FROM journal"_s, u"older"_s), u"write-complete"_s);
}

// The address with a password is refused, and neither the refusal nor anything else shows
// the password: not the text, not the JSON.
void TestVorlaneTeamJournalLab::passwordNeverShown()
{
    const QByteArray saved = qgetenv("VORLANE_TEAM_JOURNAL");
    qputenv("VORLANE_TEAM_JOURNAL", "postgresql://postgres:segredo-9@db.example/team");
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));
    const VorlaneRun write = runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2010"_s});
    const VorlaneRun sync = runVorlane({u"journal"_s, u"sync"_s, u"--json"_s});
    qputenv("VORLANE_TEAM_JOURNAL", saved);
    QCOMPARE(write.status, 0);
    QCOMPARE(sync.status, 8);
    for (const VorlaneRun &run : {write, sync}) {
        QVERIFY2(!(run.out + run.err).contains(u"segredo"_s) &&
                     run.err.contains(u"postgresql://postgres:***@db.example/team"_s) &&
                     run.err.contains(u".pgpass"_s),
                 qPrintable(run.describe()));
    }
    QVERIFY2(sync.json().value(u"error"_s).toString().contains(u"postgres:***@"_s),
             qPrintable(sync.out));
}

QTEST_GUILESS_MAIN(TestVorlaneTeamJournalLab)
#include "tst_vorlane_team_journal_lab.moc"
