// vorlane watch against boards that change while it runs (the simulator's at= options): one
// run, its events checked one by one, then what --journal left in the journal and the
// terminal's lines.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"
#include "config/RecordFields.h"
#include "journal/LocalJournal.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vorlane::BoardConfig;
using vorlane::JournalEntry;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::runVorlaneUntilInterrupted;
using vorlane::test::VorlaneRun;

namespace {

// Seconds after each board's first request (the watch's first search): the changes, then
// the repeats' ends.
constexpr char ChangeAt[] = "2.5";
constexpr char RestoreAt[] = "4.5";
constexpr int WatchMs = 7000;
const QStringList WatchArguments{u"watch"_s, u"--json"_s,        u"--interval"_s,
                                 u"300"_s,   u"--leave-after"_s, u"2"_s};

QString ip(int i)
{
    return BoardSimProcess::labBoardIp(i);
}
QString mac(int i)
{
    return BoardSimProcess::labBoardMac(i);
}
QString at(const char *seconds, const QString &option)
{
    return u",at="_s + QLatin1String(seconds) + u':' + option;
}

// Each event of a kind for a board, in order: whether the repeat ended, and its others or
// changes as compact JSON.
using Expected = QList<std::pair<bool, QString>>;

} // namespace

class TestVorlaneWatchLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void events_data();
    void events();
    void linesAreJsonObjects();
    void journalKeepsTheChangesMadeElsewhere();
    void terminalLines();
    void badOptions_data();
    void badOptions();

private:
    QList<QJsonObject> eventsOf(const QString &kind, const QString &board) const;

    BoardSimProcess m_sim;
    QTemporaryDir m_dir;
    VorlaneRun m_run;
    QList<QJsonObject> m_lines;
};

void TestVorlaneWatchLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    QVERIFY2(BoardSimProcess::labBoardIps().size() >= 7, "run with lab-run --boards 7");
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
    const QString journalPath = m_dir.filePath(u"journal.sqlite"_s);
    qputenv("VORLANE_JOURNAL", QFile::encodeName(journalPath));

    // Board 4's coming change, as this tool's write would have left it in the journal.
    vorlane::LocalJournal journal(journalPath);
    QVERIFY2(journal.open(), qPrintable(journal.errorText()));
    const vorlane::RecordField &port = *vorlane::recordFieldAt(BoardConfig::Field::Port);
    BoardConfig before;
    before.setU16(BoardConfig::Field::Port, 4001);
    BoardConfig sent;
    sent.setU16(BoardConfig::Field::Port, 2222);
    JournalEntry write = JournalEntry::create(JournalEntry::Write);
    write.boardMac = mac(4);
    write.tag = u"Bomba 7"_s;
    write.location = u"Casa de máquinas"_s;
    write.recordBefore = {{u"Port"_s, vorlane::fieldToJson(before, port)}};
    write.recordSent = {{u"Port"_s, vorlane::fieldToJson(sent, port)}};
    write.outcome = u"Gravado"_s;
    write.finished = true;
    write.verified = true;
    QVERIFY2(journal.recordIntent(write), qPrintable(journal.errorText()));

    QVERIFY2(
        m_sim.start({u"--defaults"_s, u"at-start=request"_s, u"--board"_s,
                     ip(0) + at(ChangeAt, u"port=2001"_s) + at(ChangeAt, u"tcp-pass=segredo"_s),
                     u"--board"_s, ip(1) + at(ChangeAt, u"silent"_s), u"--board"_s,
                     ip(2) + u",silent"_s + at(ChangeAt, u"awake"_s), u"--board"_s,
                     ip(3) + at(ChangeAt, u"ip="_s + ip(5)) + at(RestoreAt, u"ip="_s + ip(3)),
                     u"--board"_s, ip(4) + at(ChangeAt, u"port=2222"_s), u"--board"_s, ip(5),
                     u"--board"_s,
                     ip(6) + at(ChangeAt, u"mac="_s + mac(0)) + at(RestoreAt, u"mac="_s + mac(6))}),
        qPrintable(m_sim.errorString()));
    m_run = runVorlaneUntilInterrupted(WatchArguments + QStringList{u"--journal"_s}, WatchMs);
    QVERIFY2(m_run.status == 0, qPrintable(m_run.describe()));
    for (const QString &line : m_run.out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        QVERIFY2(document.isObject(), qPrintable(line));
        m_lines << document.object();
    }
    QVERIFY2(m_lines.size() > 1, qPrintable(m_run.describe()));
}

QList<QJsonObject> TestVorlaneWatchLab::eventsOf(const QString &kind, const QString &board) const
{
    QList<QJsonObject> found;
    for (const QJsonObject &line : m_lines) {
        if (line.value(u"event").toString() == kind && line.value(u"MAC").toString() == board)
            found << line;
    }
    return found;
}

void TestVorlaneWatchLab::events_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("board");
    QTest::addColumn<Expected>("expected");
    using Events = Expected;
    const auto changes = [](const QString &json) {
        return Events{{false, json}};
    };
    QTest::newRow("present from the start") << u"Apareceu"_s << mac(0) << Events{{false, {}}};
    QTest::newRow("silent at first, then answering")
        << u"Apareceu"_s << mac(2) << Events{{false, {}}};
    QTest::newRow("back after leaving")
        << u"Apareceu"_s << mac(6) << Events{{false, {}}, {false, {}}};
    QTest::newRow("silent") << u"Saiu"_s << mac(1) << Events{{false, {}}};
    QTest::newRow("its MAC taken by another") << u"Saiu"_s << mac(6) << Events{{false, {}}};
    QTest::newRow("port and password")
        << u"Mudou"_s << mac(0)
        << changes(uR"j([{"after":2001,"before":4001,"field":"Port"},)j"
                   uR"j({"after":"(alterada)","before":null,"field":"TCPPass"}])j"_s);
    QTest::newRow("IP reported by two")
        << u"IP repetido"_s << mac(3)
        << Events{{false, u"[\"%1\"]"_s.arg(mac(5))}, {true, u"[]"_s}};
    QTest::newRow("IP reported by two, the other")
        << u"IP repetido"_s << mac(5)
        << Events{{false, u"[\"%1\"]"_s.arg(mac(3))}, {true, u"[]"_s}};
    QTest::newRow("MAC of two addresses")
        << u"MAC repetido"_s << mac(0)
        << Events{{false, u"[\"%1\"]"_s.arg(ip(6))}, {true, u"[]"_s}};
}

void TestVorlaneWatchLab::events()
{
    QFETCH(QString, kind);
    QFETCH(QString, board);
    QFETCH(Expected, expected);
    const QList<QJsonObject> found = eventsOf(kind, board);
    QStringList seen;
    for (const QJsonObject &event : found) {
        const QJsonArray detail = kind == u"Mudou"_s ? event.value(u"changes").toArray()
                                                     : event.value(u"others").toArray();
        seen << (event.value(u"ended").toBool() ? u"ended "_s : QString()) +
                    QString::fromUtf8(QJsonDocument(detail).toJson(QJsonDocument::Compact));
    }
    QStringList wanted;
    for (const auto &[ended, detail] : expected)
        wanted << (ended ? u"ended "_s : QString()) + (detail.isEmpty() ? u"[]"_s : detail);
    QCOMPARE(seen, wanted);
    // A board first silent is reported once it answers, not at the start.
    if (board == mac(2)) {
        const auto time = [](const QJsonObject &event) {
            return QDateTime::fromString(event.value(u"time").toString(), Qt::ISODateWithMs);
        };
        QVERIFY(time(found.constFirst()).msecsTo(time(eventsOf(kind, mac(0)).constFirst())) <
                -1000);
    }
}

void TestVorlaneWatchLab::linesAreJsonObjects()
{
    const QStringList keys{u"time"_s,    u"event"_s, u"ended"_s, u"MAC"_s,     u"IP"_s,
                           u"adapter"_s, u"tag"_s,   u"local"_s, u"changes"_s, u"others"_s};
    for (qsizetype i = 0; i + 1 < m_lines.size(); ++i) {
        QStringList found = m_lines[i].keys();
        QStringList sorted = keys;
        found.sort();
        sorted.sort();
        QCOMPARE(found, sorted);
        QVERIFY(QDateTime::fromString(m_lines[i].value(u"time").toString(), Qt::ISODateWithMs)
                    .isValid());
        QVERIFY2(m_lines[i].value(u"adapter").toString().startsWith(u"lab0 ("_s),
                 qPrintable(m_lines[i].value(u"adapter").toString()));
    }
    // Board 4's Tag and Local come from the journal.
    const QList<QJsonObject> board4 = eventsOf(u"Apareceu"_s, mac(4));
    QCOMPARE(board4.size(), 1);
    QCOMPARE(board4.constFirst().value(u"tag").toString(), u"Bomba 7"_s);
    QCOMPARE(board4.constFirst().value(u"local").toString(), u"Casa de máquinas"_s);
    // At the end: boards 0, 2 to 6 present, board 1 gone.
    QCOMPARE(m_lines.constLast(),
             (QJsonObject{
                 {u"command"_s, u"watch"_s}, {u"status"_s, 0}, {u"present"_s, 6}, {u"left"_s, 1}}));
}

void TestVorlaneWatchLab::journalKeepsTheChangesMadeElsewhere()
{
    // Board 4's change was this tool's (the journal's write); board 0's and board 3's were
    // not.
    QCOMPARE(eventsOf(u"Mudou"_s, mac(4)).size(), 1);
    const VorlaneRun history = runVorlane({u"history"_s, u"--json"_s});
    QVERIFY2(history.status == 0, qPrintable(history.describe()));
    QHash<QString, QJsonObject> observed;
    int writes = 0;
    for (const QJsonValue &value : history.json().value(u"entries").toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(u"operation").toString() == u"observed"_s)
            observed.insert(entry.value(u"MAC").toString(), entry);
        else
            ++writes;
    }
    QCOMPARE(writes, 1);
    QCOMPARE(observed.keys().size(), 2);
    const QJsonObject board0 = observed.value(mac(0));
    QCOMPARE(board0.value(u"user"_s).toString(), mac(0));
    QCOMPARE(board0.value(u"host"_s).toString(), ip(0));
    QCOMPARE(board0.value(u"outcome"_s).toString(), u"Observada"_s);
    QCOMPARE(board0.value(u"verified"_s).toBool(), false);
    QCOMPARE(QJsonDocument(board0.value(u"changes").toArray()).toJson(QJsonDocument::Compact),
             QByteArray(R"j([{"after":2001,"before":4001,"field":"Port"},)j"
                        R"j({"after":"(alterada)","before":null,"field":"TCPPass"}])j"));
    QVERIFY(observed.contains(mac(3)));
    QVERIFY(!observed.contains(mac(4)));
    // history's lines name the operation.
    const VorlaneRun text = runVorlane({u"history"_s, mac(0)});
    QVERIFY2(text.out.contains(u"  observed  "_s + mac(0) + u"  "_s + mac(0) + u'@' + ip(0)),
             qPrintable(text.describe()));
}

void TestVorlaneWatchLab::terminalLines()
{
    // Every change is over: the boards as they are now, once each.
    const VorlaneRun run = runVorlaneUntilInterrupted(
        {u"watch"_s, u"--interval"_s, u"300"_s, u"--leave-after"_s, u"2"_s}, 1500);
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    const QRegularExpression board4(
        u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  Apareceu  %1  %2  lab0 \\(10\\.77\\.0\\.1\\) "
        u" "
        u"Tag: Bomba 7  Local: Casa de máquinas$"_s.arg(QRegularExpression::escape(mac(4)),
                                                        QRegularExpression::escape(ip(4))));
    QVERIFY2(lines.filter(board4).size() == 1, qPrintable(run.out));
    QCOMPARE(lines.filter(u"  Apareceu  "_s).size(), 6);
    QCOMPARE(lines.constLast(), u"Presentes: 6  Saíram: 0"_s);
    QVERIFY2(run.err.contains(u"Ctrl-C"_s), qPrintable(run.err));
}

void TestVorlaneWatchLab::badOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("interval too short") << QStringList{u"--interval"_s, u"50"_s};
    QTest::newRow("interval not a number") << QStringList{u"--interval"_s, u"2s"_s};
    QTest::newRow("leave after none") << QStringList{u"--leave-after"_s, u"0"_s};
    QTest::newRow("an argument") << QStringList{mac(0)};
}

void TestVorlaneWatchLab::badOptions()
{
    QFETCH(QStringList, arguments);
    const VorlaneRun run = runVorlane(QStringList{u"watch"_s} + arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestVorlaneWatchLab)
#include "tst_vorlane_watch_lab.moc"
