// vorlane search over address ranges: boards behind a router, on a subnet that no broadcast
// of the tool reaches, are found by a range and not by the broadcast; a board found both ways
// is listed once; sites keep ranges by name; refusals come before anything is sent.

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
using vorlane::test::VorlaneRun;

namespace {

// net points to the static BoardSimProcess::netBoardIp, so net(network, index) gives the address
// of a simulated board; search() and sites() use it to turn a network and index into the address
// whose default MAC is expected.
constexpr auto net = &BoardSimProcess::netBoardIp;

// MAC -> adapter name of each listed board, in list order.
QList<std::pair<QString, QString>> listed(const VorlaneRun &run)
{
    // A run whose JSON has no "boards" array yields an empty list here, so a missing answer fails
    // the later QCOMPARE instead of crashing.
    QList<std::pair<QString, QString>> boards;
    for (const QJsonValue &board : run.json().value(u"boards").toArray())
        boards << std::pair{board[u"MAC"].toString(), board[u"adapter"][u"name"].toString()};
    return boards;
}

} // namespace

// Two simulator processes serve every slot: m_local on network 1, which the tool's broadcast
// reaches, and m_routed on network 3, which only ranges reach. initTestCase must start both before
// any other slot runs.
class TestVorlaneRangeLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void search_data();
    void search();
    void sites();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();

private:
    // Holds XDG_CONFIG_HOME for the whole run, so sites() starts with no saved sites and its
    // sites.txt disappears with the folder.
    QTemporaryDir m_config;
    BoardSimProcess m_local;
    BoardSimProcess m_routed;
};

void TestVorlaneRangeLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    // Network 1 needs at least one board address and network 3 at least three, because the search
    // rows expect boards 3:0 to 3:2.
    QVERIFY2(BoardSimProcess::netBoardIps(1).size() >= 1 &&
                 BoardSimProcess::netBoardIps(3).size() >= 3,
             "run with lab-run --board-ns 1=1 --board-ns 3=3/100");
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
    // The sites go to a folder of this test's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // Each simulator is given its network before start, so the board indexes in the data rows map
    // to that network's addresses.
    m_local.setNetwork(1);
    m_routed.setNetwork(3);
    QVERIFY2(m_local.start({u"--lab-boards"_s, u"1"_s}), qPrintable(m_local.errorString()));
    QVERIFY2(m_routed.start({u"--lab-boards"_s, u"3"_s}), qPrintable(m_routed.errorString()));
}

void TestVorlaneRangeLab::search_data()
{
    QTest::addColumn<QStringList>("arguments");
    // An entry such as "3:1" is read by search() as network 3, index 1. Network 3 boards are
    // expected on adapter "direto" and all others on "lab0".
    QTest::addColumn<QStringList>("boards"); // "NET:index" in list order; network 3 routed
    // Despite its name, this returns only the "n:i" token: mac(3, 1) gives "3:1", and search()
    // derives the real MAC from it.
    const auto mac = [](int n, int i) {
        return u"%1:%2"_s.arg(n).arg(i);
    };

    QTest::newRow("the broadcast does not cross the router")
        << QStringList{} << QStringList{mac(1, 0)};
    QTest::newRow("a range alone skips the broadcast")
        << QStringList{u"--range"_s, u"10.79.0.0/24"_s}
        << QStringList{mac(3, 0), mac(3, 1), mac(3, 2)};
    // The first board's time-out must not run out while the others' connections open.
    QTest::newRow("a thousand connections at once")
        << QStringList{u"--range"_s, u"10.79.0.0/22"_s, u"--connections"_s, u"1000"_s}
        << QStringList{mac(3, 0), mac(3, 1), mac(3, 2)};
    // The two ranges together must list boards 1 and 2 of network 3 and leave out board 0, so
    // board 0's address lies outside both ranges.
    QTest::newRow("two ranges, first-last and CIDR")
        << QStringList{u"--range"_s, u"10.79.0.100-10.79.0.150"_s, u"--range"_s,
                       u"10.79.0.208/29"_s}
        << QStringList{mac(3, 1), mac(3, 2)};
    // The local board answers the broadcast first and the range after: listed once, with
    // the adapter it answered on first.
    QTest::newRow("a range with the broadcast, a board found both ways listed once")
        << QStringList{u"--broadcast"_s, u"--range"_s, u"10.79.0.0/24"_s, u"--range"_s,
                       u"10.77.64.0/24"_s}
        << QStringList{mac(1, 0), mac(3, 0), mac(3, 1), mac(3, 2)};
}

void TestVorlaneRangeLab::search()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, boards);
    const VorlaneRun run = runVorlane(QStringList{u"search"_s, u"--json"_s} + arguments);
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QList<std::pair<QString, QString>> expected;
    for (const QString &board : boards) {
        // For "3:1", section 0 gives network 3 and the part after the colon gives index 1, which
        // are passed to net(3, 1).
        const int network = board.section(u':', 0, 0).toInt();
        const QString address = net(network, board.section(u':', 1).toInt());
        expected << std::pair{BoardSimProcess::defaultMac(address),
                              network == 3 ? u"direto"_s : u"lab0"_s};
    }
    QList<std::pair<QString, QString>> found = listed(run);
    // The answers of a range come in any order; the broadcast's board, if any, first.
    std::sort(found.begin() + (arguments.contains(u"--broadcast"_s) ? 1 : 0), found.end());
    QCOMPARE(found, expected);
    // Rows expecting a single board skip the check of the closing count line on stderr.
    QVERIFY2(run.err.endsWith(u"Procura completa: %1 Vorlanes\n"_s.arg(boards.size())) ||
                 boards.size() == 1,
             qPrintable(run.err));

    // The text table names the same adapter in its last column.
    if (arguments.isEmpty())
        return;
    const VorlaneRun text = runVorlane(QStringList{u"search"_s} + arguments);
    QVERIFY2(text.status == 0, qPrintable(text.describe()));
    for (const auto &[mac, adapter] : std::as_const(expected)) {
        // Takes the rest of the line after the board's MAC. Routed boards must end with "
        // direto"; local ones must end with lab0 and its address.
        const QString line = text.out.section(mac, 1, 1).section(u'\n', 0, 0);
        QVERIFY2(adapter == u"direto"_s ? line.endsWith(u"   direto"_s)
                                        : line.endsWith(u"   lab0 (10.77.0.1)"_s),
                 qPrintable(text.out));
    }
}

// Relies on the empty configuration from initTestCase. The order list, add, file check, list,
// search matters because each step depends on the site added before it.
void TestVorlaneRangeLab::sites()
{
    const VorlaneRun none = runVorlane({u"site"_s, u"list"_s});
    QVERIFY2(none.status == 0 && none.out.isEmpty(), qPrintable(none.describe()));

    const VorlaneRun add = runVorlane({u"site"_s, u"add"_s, u"atras-do-roteador"_s,
                                       u"10.79.0.100-10.79.0.120"_s, u"10.79.0.208/28"_s});
    QVERIFY2(add.status == 0, qPrintable(add.describe()));
    const QString file = vorlane::test::vorlaneConfigHome() + u"/vorlane/sites.txt"_s;
    QFile saved(file);
    // Text mode: Windows ends the lines with CR LF.
    QVERIFY(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray text = saved.readAll();
    // The leading "\n" requires the site line to follow other content in the file, and the line
    // must end the file.
    QVERIFY2(text.endsWith("\natras-do-roteador 10.79.0.100-10.79.0.120 10.79.0.208/28\n"),
             text.constData());

    const VorlaneRun list = runVorlane({u"site"_s, u"list"_s});
    QCOMPARE(list.out, u"atras-do-roteador  10.79.0.100-10.79.0.120 10.79.0.208/28\n"_s);

    const VorlaneRun search =
        runVorlane({u"search"_s, u"--site"_s, u"atras-do-roteador"_s, u"--json"_s});
    QVERIFY2(search.status == 0, qPrintable(search.describe()));
    QList<std::pair<QString, QString>> found = listed(search);
    // Range answers arrive in any order. Addresses .100 to .120 and the /28 starting at .208 must
    // yield exactly boards 1 and 2.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, (QList<std::pair<QString, QString>>{
                        {BoardSimProcess::defaultMac(net(3, 1)), u"direto"_s},
                        {BoardSimProcess::defaultMac(net(3, 2)), u"direto"_s}}));
}

void TestVorlaneRangeLab::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Each refusal row pairs arguments with the stderr text that must begin the output. The
    // unknown-site message ends open, so the rest of its text is not checked.
    QTest::newRow("larger than a /16")
        << QStringList{u"search"_s, u"--range"_s, u"10.78.0.0/15"_s}
        << u"vorlane search: --range: faixa maior que uma /16 (65536 endereços): "
           "\"10.78.0.0/15\"\n"_s;
    QTest::newRow("65537 addresses")
        << QStringList{u"search"_s, u"--range"_s, u"10.79.0.0-10.80.0.0"_s}
        << u"vorlane search: --range: faixa maior que uma /16 (65536 endereços): "
           "\"10.79.0.0-10.80.0.0\"\n"_s;
    QTest::newRow("not a range")
        << QStringList{u"search"_s, u"--range"_s, u"10.79.0/24"_s}
        << u"vorlane search: --range: não é uma faixa como 192.168.0.0/24 ou "
           "192.168.0.1-192.168.0.50: \"10.79.0/24\"\n"_s;
    QTest::newRow("an unknown site") << QStringList{u"search"_s, u"--site"_s, u"nenhum"_s}
                                     << u"vorlane search: --site: nenhum site \"nenhum\" em "_s;
    QTest::newRow("a range with --direct")
        << QStringList{u"search"_s, u"--range"_s, u"10.79.0.0/24"_s, u"--direct"_s, u"10.79.0.11"_s}
        << u"vorlane search: --direct não se combina com --range nem com --site\n"_s;
    QTest::newRow("--broadcast without a range")
        << QStringList{u"search"_s, u"--broadcast"_s}
        << u"vorlane search: --broadcast só vale com --range ou --site\n"_s;
    QTest::newRow("no connection at a time")
        << QStringList{u"search"_s, u"--range"_s, u"10.79.0.0/24"_s, u"--connections"_s, u"0"_s}
        << u"vorlane search: --connections: esperado um número de 1 a 1000: \"0\"\n"_s;
    QTest::newRow("a site with a range too large")
        << QStringList{u"site"_s, u"add"_s, u"grande"_s, u"10.0.0.0/8"_s}
        << u"vorlane site: faixa maior que uma /16 (65536 endereços): \"10.0.0.0/8\"\n"_s;
}

void TestVorlaneRangeLab::refusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // Counts the log lines of both simulators, so any packet the refused command sent would show
    // up as a larger count afterwards.
    const qsizetype before = m_routed.lines().size() + m_local.lines().size();
    const VorlaneRun run = runVorlane(arguments);
    // Exit status 2 marks a refusal of the arguments; stdout must also stay empty.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    // Gives a stray packet time to reach a simulator's log before the counts are compared.
    QTest::qWait(100);
    QCOMPARE(m_routed.lines().size() + m_local.lines().size(), before);
}

QTEST_GUILESS_MAIN(TestVorlaneRangeLab)
#include "tst_vorlane_range_lab.moc"
