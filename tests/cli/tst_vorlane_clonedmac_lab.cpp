// Boards that answer with one MAC (a factory's cloned MAC), in a namespace of their own
// behind lab0: the search lists them once with a warning, and every command that would send
// them a record or a stream refuses before anything but the search goes out.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::SimLine;
using vorlane::test::VorlaneRun;

namespace {

const QString Clone = u"02:1A:0B:C4:00:FF"_s;
// What both clones report; neither answers on it.
const QString CloneIp = u"10.77.64.40"_s;
const QString Refusal = u"MAC 02:1A:0B:C4:00:FF informado por 2 Vorlanes"_s;
const QString Warning = u"MAC repetido: 2 Vorlanes respondem com este MAC."_s;

} // namespace

class TestVorlaneClonedMacLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void searchListsTheMacOnceWithAWarning();
    void changesAreRefused_data();
    void changesAreRefused();
    void dryRunShowsTheRefusedRow();

private:
    // Whether the boards received nothing but searches from line `from` of the log on.
    bool onlySearchesSince(qsizetype from);

    BoardSimProcess m_sim;
    QTemporaryDir m_dir;
    QString m_plan;
    QString m_firmware;
};

void TestVorlaneClonedMacLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    QVERIFY2(BoardSimProcess::netBoardIps(1).size() >= 3, "run with lab-run --board-ns 1=3");
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
    qputenv("VORLANE_JOURNAL", QFile::encodeName(m_dir.filePath(u"journal.sqlite"_s)));
    m_plan = m_dir.filePath(u"plano.csv"_s);
    QFile plan(m_plan);
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write(u"MAC,Tag,IP\n%1,Bomba 1,10.77.64.41\n"_s.arg(Clone).toUtf8());
    plan.close();
    m_firmware = m_dir.filePath(u"firmware.bin"_s);
    QFile firmware(m_firmware);
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    firmware.write(QByteArray(2048, '\x5A'));
    firmware.close();
    // Boards 0 and 1: one MAC, one record, two addresses. Board 2 answers every request
    // twice, which is no second board.
    const QString clone = u",mac="_s + Clone + u",ip="_s + CloneIp;
    m_sim.setNetwork(1);
    QVERIFY2(m_sim.start({u"--board"_s, BoardSimProcess::netBoardIp(1, 0) + clone, u"--board"_s,
                          BoardSimProcess::netBoardIp(1, 1) + clone, u"--board"_s,
                          BoardSimProcess::netBoardIp(1, 2) + u",fault=twice"_s}),
             qPrintable(m_sim.errorString()));
}

bool TestVorlaneClonedMacLab::onlySearchesSince(qsizetype from)
{
    // Late datagrams of a refused command would still show.
    QTest::qWait(300);
    const QList<SimLine> lines = m_sim.lines();
    return std::all_of(
        lines.begin() + std::min(from, lines.size()), lines.end(), [](const SimLine &line) {
            const QString event = line.value(u"event").toString();
            return (event != u"recv"_s || line.value(u"tag").toString() == u"FIND"_s) &&
                   event != u"accept"_s && event != u"adopt"_s && !event.startsWith(u"fw-"_s);
        });
}

void TestVorlaneClonedMacLab::searchListsTheMacOnceWithAWarning()
{
    const QString twice = BoardSimProcess::defaultMac(BoardSimProcess::netBoardIp(1, 2));
    const VorlaneRun text = runVorlane({u"search"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(text.status == 0, qPrintable(text.describe()));
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.count(u"  Aviso: "_s + Warning), 1);
    const qsizetype row = lines.indexOf(u"  Aviso: "_s + Warning) - 1;
    QVERIFY2(row > 0 && lines[row].startsWith(Clone), qPrintable(text.out));
    QVERIFY2(text.err.contains(u"Procura completa: 2 Vorlanes"_s), qPrintable(text.err));

    const VorlaneRun json = runVorlane({u"search"_s, u"--json"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(json.status == 0, qPrintable(json.describe()));
    QHash<QString, QJsonArray> warnings;
    for (const QJsonValue &board : json.json().value(u"boards").toArray())
        warnings.insert(board.toObject().value(u"MAC").toString(),
                        board.toObject().value(u"warnings").toArray());
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings.value(Clone), QJsonArray{Warning});
    QCOMPARE(warnings.value(twice), QJsonArray());
}

void TestVorlaneClonedMacLab::changesAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("write") << QStringList{u"write"_s, Clone, u"--set"_s, u"Port=2345"_s};
    QTest::newRow("write by IP") << QStringList{u"write"_s, CloneIp, u"--set"_s, u"Port=2345"_s};
    QTest::newRow("firmware") << QStringList{u"firmware"_s, m_firmware, Clone};
    // By IP, the board is found before the journal is asked for its entry.
    QTest::newRow("restore") << QStringList{u"restore"_s, CloneIp};
    QTest::newRow("commission") << QStringList{u"commission"_s, m_plan};
}

// Status 3 with the refusal, and the boards heard nothing but FIND.
void TestVorlaneClonedMacLab::changesAreRefused()
{
    QFETCH(QStringList, arguments);
    const qsizetype mark = m_sim.lines().size();
    const VorlaneRun run = runVorlane(arguments + QStringList{u"--wait"_s, u"1500"_s}, 30000);
    QVERIFY2(run.status == 3, qPrintable(run.describe()));
    QVERIFY2((run.out + run.err).contains(Refusal), qPrintable(run.describe()));
    QVERIFY(m_sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"FIND"_s), 1000, mark));
    QVERIFY(onlySearchesSince(mark));
}

void TestVorlaneClonedMacLab::dryRunShowsTheRefusedRow()
{
    const VorlaneRun text =
        runVorlane({u"commission"_s, m_plan, u"--dry-run"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(text.status == 0, qPrintable(text.describe()));
    QVERIFY2(text.out.startsWith(Clone + u" (Bomba 1): "_s + Refusal + u'\n'),
             qPrintable(text.out));
    QVERIFY2(text.err.contains(u", 1 recusados; nada foi enviado."_s), qPrintable(text.err));

    const qsizetype mark = m_sim.lines().size();
    const VorlaneRun json =
        runVorlane({u"commission"_s, m_plan, u"--dry-run"_s, u"--json"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(json.status == 0, qPrintable(json.describe()));
    const QJsonArray boards = json.json().value(u"boards").toArray();
    QCOMPARE(boards.size(), 1);
    const QJsonObject board = boards.first().toObject();
    QCOMPARE(board.value(u"MAC").toString(), Clone);
    QCOMPARE(board.value(u"status").toInt(), 3);
    QCOMPARE(board.value(u"result").toString(), Refusal);
    QCOMPARE(board.value(u"changes").toArray(), QJsonArray());
    QVERIFY(onlySearchesSince(mark));
}

QTEST_GUILESS_MAIN(TestVorlaneClonedMacLab)
#include "tst_vorlane_clonedmac_lab.moc"
