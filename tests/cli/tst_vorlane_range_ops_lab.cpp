// write, restore, firmware and commission for boards found by a range, behind a router that no
// broadcast crosses: everything goes over the direct link to the address a board answered at,
// each board is read back afterwards, and nothing is broadcast (a board on the tool's own
// subnet, which hears every broadcast, hears nothing). A board whose IP another board reports
// is refused before anything is sent.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <algorithm>

using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::SimLine;
using vorlane::test::VorlaneRun;

namespace {

QString routedIp(int i)
{
    return BoardSimProcess::netBoardIp(3, i);
}

QString routedMac(int i)
{
    return BoardSimProcess::defaultMac(routedIp(i));
}

const QString Range = u"10.79.0.0/24"_s;

// Routed boards 0 and 1 are changed; 2 reports 3's IP (a shared IP); addresses 4 and 5 are
// spare, for a board that is given a new IP.
constexpr int RoutedBoards = 4;
constexpr int Spare = 4;

} // namespace

class TestVorlaneRangeOpsLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void changedOverTheDirectLink_data();
    void changedOverTheDirectLink();
    void commissionOverTheDirectLink();
    void aSharedIpIsRefusedBeforeAnythingIsSent_data();
    void aSharedIpIsRefusedBeforeAnythingIsSent();

private:
    // A board's record as a direct FIND reads it now.
    QJsonObject readBack(const QString &mac, const QString &address);
    // The requests (tag, transport) the routed boards received since from, other than FIND.
    QStringList changesSince(qsizetype from);
    // Whether a UDP datagram reached any board since the marks.
    bool anyDatagram(qsizetype routedFrom, qsizetype localFrom);
    // The adapter the journal's latest entry names.
    QString lastJournalAdapter();
    QString writePlan(const QByteArray &csv);

    QTemporaryDir m_dir;
    BoardSimProcess m_local;
    BoardSimProcess m_routed;
    QByteArray m_firmware;
    // Held for the whole test: a command that only sweeps ranges needs no UDP port.
    QUdpSocket m_port;
};

void TestVorlaneRangeOpsLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    QVERIFY2(BoardSimProcess::netBoardIps(1).size() >= 1 &&
                 BoardSimProcess::netBoardIps(3).size() >= Spare + 2,
             "run with lab-run --board-ns 1=1 --board-ns 3=6");
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
    qputenv("VORLANE_JOURNAL", QFile::encodeName(m_dir.filePath(u"journal.sqlite"_s)));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    m_local.setNetwork(1);
    m_routed.setNetwork(3);
    QVERIFY2(m_local.start({u"--lab-boards"_s, u"1"_s}), qPrintable(m_local.errorString()));
    QStringList routed;
    for (int i = 0; i < RoutedBoards; ++i) {
        QString board = routedIp(i);
        if (i < 2)
            board += u",reboot=1,reboot-version=2.2"_s;
        if (i == 2)
            board += u",ip="_s + routedIp(3);
        routed << u"--board"_s << board;
    }
    QVERIFY2(m_routed.start(routed), qPrintable(m_routed.errorString()));
    for (int i = 0; i < 3000; ++i)
        m_firmware.append(static_cast<char>(i * 11));
    QFile firmware(m_dir.filePath(u"fw.bin"_s));
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    QCOMPARE(firmware.write(m_firmware), m_firmware.size());
    firmware.close();
    QVERIFY(m_port.bind(QHostAddress::AnyIPv4, 5001, QAbstractSocket::DontShareAddress));
}

QJsonObject TestVorlaneRangeOpsLab::readBack(const QString &mac, const QString &address)
{
    // show binds the port even for the direct link.
    m_port.close();
    const VorlaneRun show = runVorlane({u"show"_s, mac, u"--direct"_s, address, u"--json"_s});
    if (!m_port.bind(QHostAddress::AnyIPv4, 5001, QAbstractSocket::DontShareAddress))
        qWarning("port 5001 not held again");
    if (show.status != 0)
        qWarning("%s", qPrintable(show.describe()));
    return show.json().value(u"record").toObject();
}

QStringList TestVorlaneRangeOpsLab::changesSince(qsizetype from)
{
    QStringList requests;
    const QList<SimLine> lines = m_routed.lines();
    for (qsizetype i = from; i < lines.size(); ++i) {
        const SimLine &line = lines[i];
        if (line.value(u"event").toString() == u"recv"_s &&
            line.value(u"tag").toString() != u"FIND"_s)
            requests << u"%1 %2 %3"_s.arg(line.value(u"tag").toString(),
                                          line.value(u"transport").toString(),
                                          line.value(u"board").toString());
    }
    return requests;
}

bool TestVorlaneRangeOpsLab::anyDatagram(qsizetype routedFrom, qsizetype localFrom)
{
    const auto udp = [](const SimLine &line) {
        return line.value(u"transport").toString() == u"udp"_s;
    };
    const QList<SimLine> local = m_local.lines();
    const QList<SimLine> routed = m_routed.lines();
    return std::any_of(local.begin() + localFrom, local.end(), udp) ||
           std::any_of(routed.begin() + routedFrom, routed.end(), udp);
}

QString TestVorlaneRangeOpsLab::lastJournalAdapter()
{
    const VorlaneRun history = runVorlane({u"history"_s, u"--json"_s});
    return history.json().value(u"entries").toArray().at(0)[u"adapter"].toString();
}

QString TestVorlaneRangeOpsLab::writePlan(const QByteArray &csv)
{
    const QString path = m_dir.filePath(u"plano.csv"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(csv) != csv.size())
        return {};
    return path;
}

void TestVorlaneRangeOpsLab::changedOverTheDirectLink_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("port"); // the Port read back afterwards; empty: not looked at

    // In this order: the restore undoes the write.
    QTest::newRow("write") << QStringList{u"write"_s, routedMac(0), u"--set"_s, u"Port=4005"_s} << 0
                           << u"SETT"_s << u"4005"_s;
    QTest::newRow("restore") << QStringList{u"restore"_s, routedMac(0)} << 0 << u"SETT"_s
                             << u"4001"_s;
    QTest::newRow("firmware") << QStringList{u"firmware"_s, m_dir.filePath(u"fw.bin"_s),
                                             routedMac(1)}
                              << 1 << u"FIRS"_s << QString();
}

void TestVorlaneRangeOpsLab::changedOverTheDirectLink()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, board);
    QFETCH(QString, request);
    QFETCH(QString, port);
    const qsizetype routedFrom = m_routed.lines().size();
    const qsizetype localFrom = m_local.lines().size();
    const VorlaneRun run =
        runVorlane(arguments + QStringList{u"--range"_s, Range, u"--json"_s}, 30000);
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QCOMPARE(changesSince(routedFrom), QStringList{u"%1 tcp %2"_s.arg(request, routedIp(board))});
    QVERIFY(!anyDatagram(routedFrom, localFrom));
    QCOMPARE(lastJournalAdapter(), u"direto"_s);
    if (request == u"FIRS"_s) {
        const auto complete = m_routed.waitForLog(
            BoardSimProcess::match(u"fw-complete"_s, {}, routedIp(board)), 5000, routedFrom);
        QVERIFY(complete);
        QCOMPARE(complete->value(u"sha256").toString(),
                 QString::fromLatin1(
                     QCryptographicHash::hash(m_firmware, QCryptographicHash::Sha256).toHex()));
        // Back before the commissioning below looks for it.
        QVERIFY(m_routed.waitForLog(BoardSimProcess::match(u"rebooted"_s, {}, routedIp(board)),
                                    5000, routedFrom));
        return;
    }
    if (arguments.constFirst() == u"restore"_s)
        QCOMPARE(run.json().value(u"verified").toBool(), true);
    QCOMPARE(readBack(routedMac(board), routedIp(board)).value(u"Port").toInteger(), port.toInt());
}

void TestVorlaneRangeOpsLab::commissionOverTheDirectLink()
{
    // Board 0 gets a port and the firmware, and must come back with 2.2 after its reboot;
    // board 1 moves to a spare address, where it is verified.
    const QString plan = writePlan(
        u"MAC;IP;Port;Firmware;FirmwareVersion\n"
        "%1;;4100;fw.bin;2.2\n%2;%3;;;\n"_s.arg(routedMac(0), routedMac(1), routedIp(Spare))
            .toUtf8());
    QVERIFY(!plan.isEmpty());
    const qsizetype routedFrom = m_routed.lines().size();
    const qsizetype localFrom = m_local.lines().size();
    const VorlaneRun run = runVorlane(
        {u"commission"_s, plan, u"--range"_s, Range, u"--json"_s, u"--reboot-wait"_s, u"10"_s},
        60000);
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QStringList results;
    for (const QJsonValue &result : run.json().value(u"boards").toArray())
        results << result[u"MAC"].toString() + u' ' + result[u"result"].toString();
    QCOMPARE(results,
             (QStringList{routedMac(0) + u" Concluído"_s, routedMac(1) + u" Concluído"_s}));
    // The two writes go out at once and may arrive in either order; the firmware comes after.
    QStringList changes = changesSince(routedFrom);
    std::sort(changes.begin(), changes.begin() + std::min<qsizetype>(changes.size(), 2));
    QCOMPARE(changes,
             (QStringList{u"SETT tcp %1"_s.arg(routedIp(0)), u"SETT tcp %1"_s.arg(routedIp(1)),
                          u"FIRS tcp %1"_s.arg(routedIp(0))}));
    QVERIFY(!anyDatagram(routedFrom, localFrom));
    QVERIFY(m_routed.waitForLog(BoardSimProcess::match(u"fw-complete"_s, {}, routedIp(0)), 1000,
                                routedFrom));
    // The verification asked the moved board at its new address.
    QVERIFY(m_routed.waitForLog(BoardSimProcess::match(u"recv"_s, u"FIND"_s, routedIp(Spare)), 1000,
                                routedFrom));
    QCOMPARE(lastJournalAdapter(), u"direto"_s);

    const QJsonObject first = readBack(routedMac(0), routedIp(0));
    QCOMPARE(first.value(u"Port").toInteger(), 4100);
    QCOMPARE(first.value(u"Version").toString(), u"2.2"_s);
    QCOMPARE(readBack(routedMac(1), routedIp(Spare)).value(u"IP").toString(), routedIp(Spare));
}

void TestVorlaneRangeOpsLab::aSharedIpIsRefusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString shared = u"IP %1 informado por 2 Vorlanes"_s.arg(routedIp(3));
    QTest::newRow("write") << QStringList{u"write"_s, routedMac(2), u"--set"_s, u"Port=4006"_s}
                           << u"vorlane write: "_s + shared;
    QTest::newRow("firmware") << QStringList{u"firmware"_s, m_dir.filePath(u"fw.bin"_s),
                                             routedMac(3)}
                              << u"vorlane firmware: "_s + shared;
    QTest::newRow("commission")
        << QStringList{u"commission"_s,
                       writePlan(u"MAC;Port\n%1;4006\n"_s.arg(routedMac(2)).toUtf8())}
        << routedMac(2) + u"  "_s + routedIp(3).leftJustified(15) + u"  "_s + shared;
}

void TestVorlaneRangeOpsLab::aSharedIpIsRefusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const qsizetype routedFrom = m_routed.lines().size();
    const qsizetype localFrom = m_local.lines().size();
    const VorlaneRun run = runVorlane(arguments + QStringList{u"--range"_s, Range}, 30000);
    QCOMPARE(run.status, 3);
    QVERIFY2((run.err + run.out).contains(message), qPrintable(run.describe()));
    QTest::qWait(200);
    QCOMPARE(changesSince(routedFrom), QStringList{});
    QVERIFY(!anyDatagram(routedFrom, localFrom));
}

QTEST_GUILESS_MAIN(TestVorlaneRangeOpsLab)
#include "tst_vorlane_range_ops_lab.moc"
