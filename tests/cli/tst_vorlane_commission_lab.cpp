// vorlane plan and vorlane commission against boards fresh from the factory: three boards
// in a namespace of their own behind lab0, all reporting one address.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::VorlaneRun;

namespace {

constexpr int Boards = 3;
const QString Shared = u"192.168.0.10"_s;

QString macOf(int i)
{
    return BoardSimProcess::defaultMac(BoardSimProcess::netBoardIp(1, i));
}

} // namespace

class TestVorlaneCommissionLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void planListsEveryBoard();
    void dryRunSendsOnlyTheSearch();
    void aBadCellRefusesTheWholePlan();

private:
    // Writes a plan into the scratch folder; returns its path.
    QString writePlan(const QByteArray &csv);
    // Whether every request the boards received since from was a search.
    bool onlySearches(qsizetype from);

    BoardSimProcess m_sim;
    QTemporaryDir m_dir;
};

void TestVorlaneCommissionLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    QVERIFY2(BoardSimProcess::netBoardIps(1).size() >= Boards, "run with lab-run --board-ns 1=3");
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
    m_sim.setNetwork(1);
    QVERIFY2(m_sim.start({u"--lab-boards"_s, QString::number(Boards), u"--defaults"_s,
                          u"ip="_s + Shared + u",gw=192.168.0.1"_s}),
             qPrintable(m_sim.errorString()));
}

QString TestVorlaneCommissionLab::writePlan(const QByteArray &csv)
{
    const QString path = m_dir.filePath(u"plano.csv"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(csv) != csv.size())
        return {};
    return path;
}

bool TestVorlaneCommissionLab::onlySearches(qsizetype from)
{
    const QList<vorlane::test::SimLine> received =
        m_sim.linesWhere(BoardSimProcess::match(u"recv"_s));
    return std::all_of(received.begin() + std::min(from, received.size()), received.end(),
                       [](const vorlane::test::SimLine &line) {
                           return line.value(u"tag").toString() == u"FIND"_s;
                       });
}

void TestVorlaneCommissionLab::planListsEveryBoard()
{
    // Every board once; the shared IP names none of them, --ip-from numbers them in order.
    const QString path = m_dir.filePath(u"novo.csv"_s);
    const VorlaneRun run =
        runVorlane({u"plan"_s, path, u"--ip-from"_s, u"192.168.0.20"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(),
             u"MAC;Tag;Local;IP;Subnet;GW;Speed;DataBits;Parity;StopBits;Flow"_s);
    QCOMPARE(lines.size(), Boards);
    QStringList macs;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(u';');
        macs << cells.value(0);
        QCOMPARE(cells.mid(1), (QStringList{{},
                                            {},
                                            u"192.168.0.2%1"_s.arg(i),
                                            u"255.255.255.0"_s,
                                            u"192.168.0.1"_s,
                                            u"9600"_s,
                                            u"8"_s,
                                            u"Nenhum"_s,
                                            u"1"_s,
                                            u"Nenhum"_s}));
    }
    macs.sort();
    QCOMPARE(macs, (QStringList{macOf(0), macOf(1), macOf(2)}));

    // Without --ip-from the shared address stays empty, on standard output.
    const VorlaneRun plain = runVorlane({u"plan"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(plain.status == 0, qPrintable(plain.describe()));
    QVERIFY2(plain.out.contains(u";;;;255.255.255.0;"_s), qPrintable(plain.out));
    QVERIFY(!plain.out.contains(Shared));
}

void TestVorlaneCommissionLab::dryRunSendsOnlyTheSearch()
{
    // Boards 0 and 1 planned (1 without an IP: numbered), board 2 not; a fourth MAC missing.
    const QString plan = writePlan(QStringLiteral("MAC,Tag,IP,Port\n%1,Bomba 1,192.168.0.30,\n"
                                                  "%2,Bomba 2,,4002\n02:00:0A:00:00:99,Nenhum,,\n")
                                       .arg(macOf(0), macOf(1))
                                       .toUtf8());
    QVERIFY(!plan.isEmpty());
    const qsizetype from = m_sim.linesWhere(BoardSimProcess::match(u"recv"_s)).size();
    const VorlaneRun run = runVorlane({u"commission"_s, plan, u"--dry-run"_s, u"--ip-from"_s,
                                       u"192.168.0.30"_s, u"--json"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    const QJsonObject json = run.json();
    QCOMPARE(json.value(u"missing").toVariant().toStringList(),
             QStringList{u"02:00:0A:00:00:99"_s});
    QCOMPARE(json.value(u"unplanned").toVariant().toStringList(), QStringList{macOf(2)});
    const QJsonArray boards = json.value(u"boards").toArray();
    QCOMPARE(boards.size(), 2);
    const QJsonArray firstChanges{
        QJsonObject{{u"field"_s, u"IP"_s}, {u"before"_s, Shared}, {u"after"_s, u"192.168.0.30"_s}}};
    QCOMPARE(boards[0].toObject().value(u"changes").toArray(), firstChanges);
    QCOMPARE(boards[0].toObject().value(u"Tag").toString(), u"Bomba 1"_s);
    const QJsonArray secondChanges{
        QJsonObject{{u"field"_s, u"IP"_s}, {u"before"_s, Shared}, {u"after"_s, u"192.168.0.31"_s}},
        QJsonObject{{u"field"_s, u"Port"_s}, {u"before"_s, u"4001"_s}, {u"after"_s, u"4002"_s}}};
    QCOMPARE(boards[1].toObject().value(u"changes").toArray(), secondChanges);
    QCOMPARE(boards[1].toObject().value(u"steps").toArray(), QJsonArray());

    // The text form: each change, the missing board and the warnings.
    const VorlaneRun text = runVorlane({u"commission"_s, plan, u"--dry-run"_s, u"--ip-from"_s,
                                        u"192.168.0.30"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(text.status == 0, qPrintable(text.describe()));
    for (const QString &expected :
         {macOf(1) + u" (Bomba 2)\n  IP: 192.168.0.10 → 192.168.0.31\n  Port: 4001 → 4002\n"_s,
          u"02:00:0A:00:00:99: Não encontrado\n"_s,
          u"  02:00:0A:00:00:99 (linha 4): não respondeu à procura.\n"_s,
          u"  "_s + macOf(2) + u": respondeu, mas não está no plano.\n"_s})
        QVERIFY2(text.out.contains(expected), qPrintable(text.out));
    QVERIFY(onlySearches(from));
}

void TestVorlaneCommissionLab::aBadCellRefusesTheWholePlan()
{
    const QString plan = writePlan(QStringLiteral("MAC;IP;Speed\n%1;192.168.0.40;9600\n"
                                                  "%2;192.168.0.41;9601\n%3;192.168.0.42;\n")
                                       .arg(macOf(0), macOf(1), macOf(2))
                                       .toUtf8());
    const qsizetype from = m_sim.linesWhere(BoardSimProcess::match(u"recv"_s)).size();
    const VorlaneRun run = runVorlane({u"commission"_s, plan, u"--wait"_s, u"1500"_s});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QDir(m_dir.path()).filePath(u"plano.csv:3:Speed: "_s)),
             qPrintable(run.describe()));
    QVERIFY(onlySearches(from));
    QVERIFY(m_sim.stop());
}

QTEST_MAIN(TestVorlaneCommissionLab)
#include "tst_vorlane_commission_lab.moc"
