// The team journal against a real PostgreSQL server: a throwaway cluster, started as the
// postgres account on a Unix socket in a temporary folder (no TCP), with a password that
// only ~/.pgpass (here PGPASSFILE) gives. Entries arrive at the end of each vorlane run;
// with the server stopped they wait in the local journal and arrive once at the next
// vorlane journal sync.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::VorlaneRun;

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

private:
    bool startServer();
    bool stopServer();
    // One value from the team's database, through psql.
    QString query(const QString &sql);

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
    // Built by concatenation: arg() would take the encoded "%2F" for a place marker.
    const QString url = u"postgresql://postgres@"_s +
                        QString::fromLatin1(QUrl::toPercentEncoding(m_dir.path())) + u":"_s +
                        QString::number(Port) + u"/team"_s;
    qputenv("VORLANE_TEAM_JOURNAL", url.toUtf8());
    qputenv("VORLANE_JOURNAL", QFile::encodeName(m_dir.filePath(u"local/journal.sqlite"_s)));
}

void TestVorlaneTeamJournalLab::cleanupTestCase()
{
    if (m_started)
        stopServer();
}

bool TestVorlaneTeamJournalLab::startServer()
{
    const Ran started = tool(
        u"pg_ctl"_s,
        {u"-D"_s, m_dir.filePath(u"data"_s), u"-l"_s, m_dir.filePath(u"server.log"_s), u"-w"_s,
         u"-o"_s, u"-k %1 -p %2 -c listen_addresses=''"_s.arg(m_dir.path()).arg(Port), u"start"_s},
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

QString TestVorlaneTeamJournalLab::query(const QString &sql)
{
    const Ran ran = tool(u"psql"_s, {u"-h"_s, m_dir.path(), u"-p"_s, QString::number(Port), u"-U"_s,
                                     u"postgres"_s, u"-d"_s, u"team"_s, u"-Atc"_s, sql});
    return ran.status == 0 ? ran.out.trimmed() : u"(psql failed: %1)"_s.arg(ran.out);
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

QTEST_GUILESS_MAIN(TestVorlaneTeamJournalLab)
#include "tst_vorlane_team_journal_lab.moc"
