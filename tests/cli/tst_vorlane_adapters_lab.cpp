// vorlane with boards behind two adapters: the search lists each board's adapter and
// warnings, and a write or a firmware upload reaches a board behind the second adapter.
// Each network's boards run in a namespace of their own behind its bridge, so they hear
// only what leaves through it.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::VorlaneRun;

namespace {

// net(network, index) is the address of that network's board at that index.
constexpr auto net = &BoardSimProcess::netBoardIp;

// The warning a board gets when another board, named by its MAC, reports the same IP.
QString repeated(const QString &mac)
{
    return u"Endereço IP repetido: o Vorlane %1 informa o mesmo endereço."_s.arg(mac);
}

const QString OutsideOffice = u"Endereço IP fora da rede do adaptador lab1 (10.78.0.1/16): só a "
                              "gravação por broadcast alcança este Vorlane."_s;

} // namespace

class TestVorlaneAdaptersLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void searchShowsAdaptersAndWarnings();
    void writeThroughTheSecondAdapter();
    void firmwareThroughTheSecondAdapter();

private:
    bool startBoards(const QStringList &net1, const QStringList &net2);

    BoardSimProcess m_net1;
    BoardSimProcess m_net2;
};

void TestVorlaneAdaptersLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    // Each namespace must hold at least two board addresses, because the search test places two
    // boards on each network.
    QVERIFY2(BoardSimProcess::netBoardIps(1).size() >= 2 &&
                 BoardSimProcess::netBoardIps(2).size() >= 2,
             "run with lab-run --board-ns 1=2 --board-ns 2=2");
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
    m_net1.setNetwork(1);
    m_net2.setNetwork(2);
}

void TestVorlaneAdaptersLab::cleanup()
{
    // Both simulators are stopped after each test, so the next one's startBoards starts from none.
    QVERIFY(m_net1.stop());
    QVERIFY(m_net2.stop());
}

bool TestVorlaneAdaptersLab::startBoards(const QStringList &net1, const QStringList &net2)
{
    // Each entry becomes "--board <spec>". If network 1's simulator fails, network 2's is not
    // started.
    for (auto [sim, boards] : {std::pair{&m_net1, net1}, std::pair{&m_net2, net2}}) {
        QStringList args;
        for (const QString &board : boards)
            args << u"--board"_s << board;
        if (!sim->start(args)) {
            qWarning("simulator: %s", qPrintable(sim->errorString()));
            return false;
        }
    }
    return true;
}

void TestVorlaneAdaptersLab::searchShowsAdaptersAndWarnings()
{
    // A and B on network 1; C reports A's address from network 2 (outside lab1's network
    // too); D plain. Delays fix the answer order.
    QVERIFY(startBoards(
        {net(1, 0), net(1, 1) + u",delay=50"_s},
        {net(2, 0) + u",ip="_s + net(1, 0) + u",delay=100"_s, net(2, 1) + u",delay=150"_s}));
    // Each MAC is the one the simulator derives from the board's own network address, not from the
    // ip= it reports.
    const QString a = BoardSimProcess::defaultMac(net(1, 0)),
                  b = BoardSimProcess::defaultMac(net(1, 1)),
                  c = BoardSimProcess::defaultMac(net(2, 0)),
                  d = BoardSimProcess::defaultMac(net(2, 1));
    struct Expected
    {
        QString mac, ip, adapterName, adapterAddress;
        QStringList warnings;
    };
    // The rows follow the answer delays of 0, 50, 100 and 150 ms. A and C each warn about the
    // other, because C reports A's address.
    const QList<Expected> expected{
        {a, net(1, 0), u"lab0"_s, u"10.77.0.1"_s, {repeated(c)}},
        {b, net(1, 1), u"lab0"_s, u"10.77.0.1"_s, {}},
        {c, net(1, 0), u"lab1"_s, u"10.78.0.1"_s, {repeated(a), OutsideOffice}},
        {d, net(2, 1), u"lab1"_s, u"10.78.0.1"_s, {}},
    };

    const VorlaneRun json = runVorlane({u"search"_s, u"--json"_s});
    QVERIFY2(json.status == 0, qPrintable(json.describe()));
    // The boards are compared index by index, so the answer order set by the delays is part of the
    // check.
    const QJsonArray boards = json.json().value(u"boards").toArray();
    QCOMPARE(boards.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonObject board = boards.at(i).toObject();
        QCOMPARE(board.value(u"MAC").toString(), expected[i].mac);
        QCOMPARE(board.value(u"IP").toString(), expected[i].ip);
        const QJsonObject adapter{{u"name"_s, expected[i].adapterName},
                                  {u"address"_s, expected[i].adapterAddress}};
        QCOMPARE(board.value(u"adapter").toObject(), adapter);
        QCOMPARE(board.value(u"warnings").toVariant().toStringList(), expected[i].warnings);
    }

    // The table: each board's line ends with its adapter, its warnings on the lines below.
    const VorlaneRun text = runVorlane({u"search"_s});
    QVERIFY2(text.status == 0, qPrintable(text.describe()));
    // SkipEmptyParts drops the last empty line; the first remaining line must be the header.
    QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.takeFirst().contains(QRegularExpression(u"^MAC .* Método IP +Adaptador$"_s)),
             qPrintable(text.out));
    for (const Expected &board : expected) {
        QVERIFY2(!lines.isEmpty(), qPrintable(text.out));
        const QString line = lines.takeFirst();
        QVERIFY2(line.startsWith(board.mac + u"  "_s + board.ip), qPrintable(line));
        // Every board here is static, so each line ends with that method, three spaces, then the
        // adapter's name and address.
        QVERIFY2(line.endsWith(u"Estático   "_s + board.adapterName + u" ("_s +
                               board.adapterAddress + u')'),
                 qPrintable(line));
        for (const QString &warning : board.warnings)
            QCOMPARE(lines.isEmpty() ? QString() : lines.takeFirst(), u"  Aviso: "_s + warning);
    }
    QVERIFY2(lines.isEmpty(), qPrintable(text.out));

    // Over the direct link a board names no adapter.
    const VorlaneRun direct = runVorlane({u"search"_s, u"--direct"_s, net(2, 1), u"--json"_s});
    QVERIFY2(direct.status == 0, qPrintable(direct.describe()));
    const QJsonObject only = direct.json().value(u"boards").toArray().at(0).toObject();
    QCOMPARE(only.value(u"MAC").toString(), d);
    QVERIFY(only.value(u"adapter").isNull());
    QCOMPARE(only.value(u"warnings").toArray(), QJsonArray());
}

void TestVorlaneAdaptersLab::writeThroughTheSecondAdapter()
{
    // The board of network 1 answers first, as the list's first row.
    QVERIFY(startBoards({net(1, 0)}, {net(2, 0) + u",delay=60"_s}));
    const QString target = BoardSimProcess::defaultMac(net(2, 0));
    const VorlaneRun run =
        runVorlane({u"write"_s, target, u"--set"_s, u"Port=1461"_s, u"--json"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QCOMPARE(run.json().value(u"outcome").toString(), u"Gravação completa"_s);
    // The SETT must reach the target over UDP, and on network 2.
    const auto sett =
        m_net2.waitForLog(BoardSimProcess::match(u"recv"_s, u"SETT"_s, net(2, 0), u"udp"_s));
    QVERIFY(sett);
    QCOMPARE(sett->value(u"to").toString(), u"255.255.255.255"_s);
    // It went out through lab1 alone.
    QVERIFY(m_net1.linesWhere(BoardSimProcess::match(u"recv"_s, u"SETT"_s)).isEmpty());
}

void TestVorlaneAdaptersLab::firmwareThroughTheSecondAdapter()
{
    QVERIFY(startBoards({net(1, 0)}, {net(2, 0) + u",delay=60"_s}));
    QTemporaryDir dir;
    QFile firmware(dir.filePath(u"firmware.bin"_s));
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    firmware.write(QByteArray(1500, '\x5A'));
    firmware.close();
    // The upload gets 60 s, against 20 s for a plain run.
    const VorlaneRun run = runVorlane(
        {u"firmware"_s, firmware.fileName(), BoardSimProcess::defaultMac(net(2, 0))}, 60000);
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    // FIRS and the stream go to the address the board reported, over TCP.
    QVERIFY(m_net2.waitForLog(BoardSimProcess::match(u"recv"_s, u"FIRS"_s, net(2, 0), u"tcp"_s)));
    // The board reports a finished upload of 1500 bytes, the size of the file written above.
    const auto done = m_net2.waitForLog(BoardSimProcess::match(u"fw-complete"_s, {}, net(2, 0)));
    QVERIFY(done);
    QCOMPARE(done->value(u"length").toInt(), 1500);
    // Network 1's board never sees the upload's FIRS.
    QVERIFY(m_net1.linesWhere(BoardSimProcess::match(u"recv"_s, u"FIRS"_s)).isEmpty());
}

QTEST_MAIN(TestVorlaneAdaptersLab)
#include "tst_vorlane_adapters_lab.moc"
