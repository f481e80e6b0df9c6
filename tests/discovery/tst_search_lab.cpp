// Whole searches and write confirmations through the core (ConfigLink, BoardDiscovery,
// SearchBoards) against simulated boards in the test lab.

#include "BoardSimProcess.h"
#include "FakeBoardRows.h"
#include "LabGuard.h"
#include "discovery/BoardSearch.h"
#include "status/OperationStatus.h"

#include <QSignalSpy>
#include <QTest>

using namespace vorlane;
using vorlane::test::BoardSimProcess;
using vorlane::test::FakeBoardRows;

namespace {

constexpr auto lab = &BoardSimProcess::labBoardIp;
constexpr auto defaultMac = &BoardSimProcess::labBoardMac;
constexpr auto boards = &BoardSimProcess::labBoardArguments;

// The tool's side of a search or write: the session, the list, the discovery procedures
// and the two sockets, wired as the main window wires them.
struct LabTool
{
    SessionState session;
    FakeBoardRows rows;
    BoardDiscovery discovery{session, rows};
    ConfigLink link{session};

    LabTool()
    {
        QObject::connect(&link, &ConfigLink::searchReply, &link,
                         [this](const BoardConfig &record) { discovery.BoardAdd(record); });
        QObject::connect(&link, &ConfigLink::writeConfirmation, &link,
                         [this](const BoardConfig &record) { discovery.BoardUpdate(record); });
    }

    // SearchBoards with a status window that stays open until windowDone() holds (at most
    // timeoutMs) and is then closed by the user.
    void search(const RequestRoute &route, const std::function<bool()> &windowDone,
                int timeoutMs = 3000)
    {
        SearchBoards(session, discovery, link, route, [&] {
            static_cast<void>(QTest::qWaitFor(windowDone, timeoutMs));
            session.operationState = OperationState::Idle; // the Close button
        });
    }

    QStringList listed() const { return rows.keys; }
};

// The record a board sent in its first reply, from the simulator's log (a split reply is
// logged segment by segment). The simulator writes its log after the replies have gone
// out, so the lines may come a little after the tool has read the reply.
std::optional<BoardConfig> firstReplyOf(BoardSimProcess &sim, const QString &address)
{
    const auto sent = BoardSimProcess::match(QStringLiteral("send"), {}, address);
    for (qsizetype lines = 1; sim.waitForCount(sent, lines, 2000); ++lines) {
        QByteArray reply;
        for (const auto &line : sim.linesWhere(sent))
            reply += BoardSimProcess::bytes(line);
        if (reply.size() >= 163)
            return BoardConfig::fromBytes(reply.sliced(4));
    }
    return std::nullopt;
}

} // namespace

class TestSearchLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void search_data();
    void search();
    void firstRecordKeptAndLateReplyDropped();
    void manyBoardsOnOneIp();
    void writeConfirmation_data();
    void writeConfirmation();
    void directRequestThatCannotStart_data();
    void directRequestThatCannotStart();
};

void TestSearchLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    QVERIFY(BoardSimProcess::labBoardIps().size() >= 5);
}

void TestSearchLab::search_data()
{
    QTest::addColumn<QStringList>("simBoards"); // "index:options"
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<int>("direct");        // board index, or -1 for a broadcast
    QTest::addColumn<QList<int>>("listed"); // boards listed, in row order
    // A broadcast search ends when the board with the longest delay is listed: every
    // earlier reply has been read by then. A direct search ends when the link closes.
    QTest::newRow("three boards in answer order")
        << QStringList{QStringLiteral("0:delay=120"), QStringLiteral("1"),
                       QStringLiteral("2:delay=60")}
        << QStringList() << -1 << QList<int>{1, 2, 0};
    QTest::newRow("replies by broadcast")
        << QStringList{QStringLiteral("0"), QStringLiteral("1:delay=60")}
        << QStringList{QStringLiteral("--reply-broadcast")} << -1 << QList<int>{0, 1};
    QTest::newRow("a board answering twice is listed once")
        << QStringList{QStringLiteral("0:fault=twice"), QStringLiteral("1:delay=80")}
        << QStringList() << -1 << QList<int>{0, 1};
    QTest::newRow("byte 103 of 1, 5, 9 dropped by broadcast, 0 and 10 taken")
        << QStringList{QStringLiteral("0:byte103=5"), QStringLiteral("1:byte103=10"),
                       QStringLiteral("2:byte103=1"), QStringLiteral("3:byte103=9"),
                       QStringLiteral("4:delay=80")}
        << QStringList() << -1 << QList<int>{1, 4};
    QTest::newRow("byte 103 of 5 taken by direct link")
        << QStringList{QStringLiteral("0:byte103=5")} << QStringList() << 0 << QList<int>{0};
    QTest::newRow("direct reply in two segments")
        << QStringList{QStringLiteral("0:fault=split,split-pause=200")} << QStringList() << 0
        << QList<int>{0};
    QTest::newRow("short dropped and long read as 163 by broadcast")
        << QStringList{QStringLiteral("0:fault=short"), QStringLiteral("1:fault=long"),
                       QStringLiteral("2:delay=80")}
        << QStringList() << -1 << QList<int>{1, 2};
    QTest::newRow("short dropped by direct link")
        << QStringList{QStringLiteral("0:fault=short")} << QStringList() << 0 << QList<int>();
    QTest::newRow("long read as 163 by direct link")
        << QStringList{QStringLiteral("0:fault=long")} << QStringList() << 0 << QList<int>{0};
}

void TestSearchLab::search()
{
    QFETCH(QStringList, simBoards);
    QFETCH(QStringList, simOptions);
    QFETCH(int, direct);
    QFETCH(QList<int>, listed);

    BoardSimProcess sim;
    QVERIFY2(sim.start(boards(simBoards) + simOptions), qPrintable(sim.errorString()));
    LabTool tool;
    QVERIFY(tool.link.bindUdp());

    const QString lastKey = listed.isEmpty() ? QString() : defaultMac(listed.last());
    const RequestRoute route{direct >= 0, direct >= 0 ? lab(direct) : QString()};
    bool connected = false;
    QObject::connect(&tool.link.directSocket(), &QTcpSocket::connected, &tool.link,
                     [&] { connected = true; });
    tool.search(route, [&] {
        return direct >= 0 ? connected && !tool.link.isDirectOpen()
                           : tool.listed().contains(lastKey);
    });
    QCOMPARE(tool.session.operationState.value(), OperationState::Idle);

    QStringList expected;
    for (const int i : listed)
        expected << defaultMac(i);
    QCOMPARE(tool.listed(), expected);
    QCOMPARE(tool.session.nextRowIndex, std::int16_t(listed.size() + 1));
    QCOMPARE(tool.session.boardSelected, !listed.isEmpty());
    for (const int i : listed) {
        const auto sent = firstReplyOf(sim, lab(i));
        QVERIFY(sent);
        QCOMPARE(*tool.discovery.collection().value(defaultMac(i)), *sent);
    }
    if (!listed.isEmpty()) {
        // The first board to answer is in the editor and its row selected.
        QCOMPARE(tool.rows.selected, 1);
        QCOMPARE(tool.rows.selections, 1);
        QCOMPARE(tool.session.selectedBoardKey, expected.first());
        QCOMPARE(tool.session.currentRecord, *firstReplyOf(sim, lab(listed.first())));
    }
    QVERIFY2(sim.stop(), qPrintable(sim.errorString()));
}

void TestSearchLab::manyBoardsOnOneIp()
{
    // Boards fresh from the factory: each on its own lab address, all reporting one IP.
    constexpr int Count = 300;
    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--lab-boards"), QString::number(Count),
                        QStringLiteral("--defaults"), QStringLiteral("ip=10.77.250.250")},
                       60000),
             qPrintable(sim.errorString()));
    LabTool tool;
    QVERIFY(tool.link.bindUdp());
    tool.search(
        {}, [&] { return tool.rows.rowCount() == Count; }, 10000);
    QCOMPARE(tool.rows.rowCount(), Count);

    // The cost of a board does not grow with the group: one image per board, and one more
    // for the first board when the second joined it. The tooltips are read when shown.
    QCOMPARE(tool.rows.warningCalls, Count + 1);
    const QString line = QStringLiteral("Endereço IP repetido: outros %1 Vorlanes informam o "
                                        "mesmo endereço.")
                             .arg(Count - 1);
    for (const QString &key : tool.listed()) {
        QCOMPARE(tool.discovery.warnings(key), QStringList{line});
        QVERIFY(tool.rows.warned.value(key));
        const QStringList toolTip = tool.rows.toolTip(key).split(QLatin1Char('\n'));
        QCOMPARE(toolTip.size(),
                 boardDetails(*tool.discovery.collection().value(key), {}).size() + 1);
        QCOMPARE(toolTip.last(), line);
    }
    const QByteArray csv = tool.discovery.listCsv();
    QCOMPARE(csv.count("\r\n"), Count + 1);
    QVERIFY(csv.size() < (Count + 1) * 200);
    QVERIFY2(sim.stop(), qPrintable(sim.errorString()));
}

void TestSearchLab::firstRecordKeptAndLateReplyDropped()
{
    BoardSimProcess sim;
    // Two boards share one MAC: the later one's record must not replace the first.
    const QString shared = QStringLiteral("mac=02:1A:0B:C4:00:FF");
    QVERIFY2(
        sim.start(boards({QStringLiteral("0:") + shared + QStringLiteral(",domain=first"),
                          QStringLiteral("1:") + shared + QStringLiteral(",domain=second,delay=40"),
                          QStringLiteral("2:delay=400")})),
        qPrintable(sim.errorString()));
    LabTool tool;
    QVERIFY(tool.link.bindUdp());
    QSignalSpy datagrams(&tool.link.udpSocket(), &QUdpSocket::readyRead);

    // The status window is closed before board 2 answers.
    tool.search({}, [&] {
        return !sim.linesWhere(BoardSimProcess::match(QStringLiteral("send"), {}, lab(1)))
                    .isEmpty() &&
               !tool.link.udpSocket().hasPendingDatagrams();
    });
    QCOMPARE(tool.listed(), QStringList{QStringLiteral("02:1A:0B:C4:00:FF")});
    QCOMPARE(tool.discovery.collection()
                 .value(QStringLiteral("02:1A:0B:C4:00:FF"))
                 ->textBytes(BoardConfig::Field::ServerDomain, 32),
             QByteArray("first"));

    // Board 2's reply arrives in state Idle and is read and dropped.
    const qsizetype before = datagrams.size();
    QVERIFY(sim.waitForLog(BoardSimProcess::match(QStringLiteral("send"), {}, lab(2)), 3000));
    QTRY_VERIFY(datagrams.size() > before);
    QTRY_VERIFY(!tool.link.udpSocket().hasPendingDatagrams());
    QCOMPARE(tool.listed(), QStringList{QStringLiteral("02:1A:0B:C4:00:FF")});
    QCOMPARE(tool.session.nextRowIndex, std::int16_t{2});
    QVERIFY2(sim.stop(), qPrintable(sim.errorString()));
}

void TestSearchLab::writeConfirmation_data()
{
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QString>("writtenMac"); // the MAC in the written record; empty: the board's
    QTest::addColumn<QString>("boardOptions");
    QTest::addColumn<bool>("confirmed");
    for (const bool direct : {false, true}) {
        const char *how = direct ? "direct" : "broadcast";
        QTest::addRow("%s: the board's MAC", how) << direct << QString() << QString() << true;
        QTest::addRow("%s: another MAC, no answer", how)
            << direct << QStringLiteral("02:00:00:00:00:01") << QString() << false;
        QTest::addRow("%s: another MAC, SETC with the board's", how)
            << direct << QStringLiteral("02:00:00:00:00:01") << QStringLiteral("fault=foreign-setc")
            << false;
        QTest::addRow("%s: confirmation after a pause", how)
            << direct << QString()
            << (direct ? QStringLiteral("fault=split,split-pause=150")
                       : QStringLiteral("delay=150"))
            << true;
    }
}

void TestSearchLab::writeConfirmation()
{
    QFETCH(bool, direct);
    QFETCH(QString, writtenMac);
    QFETCH(QString, boardOptions);
    QFETCH(bool, confirmed);

    BoardSimProcess sim;
    const QString fault = boardOptions.isEmpty() ? QString() : QLatin1Char(',') + boardOptions;
    // Board 1 reports a connection; it keeps reporting it whatever the tool writes, so its
    // confirmation differs from the record that was sent.
    QVERIFY2(sim.start(boards({QStringLiteral("0:delay=20"), QStringLiteral("1:connect=1") + fault,
                               QStringLiteral("2:delay=40")})),
             qPrintable(sim.errorString()));
    LabTool tool;
    QVERIFY(tool.link.bindUdp());
    tool.search({}, [&] { return tool.listed().size() == 3; });
    QCOMPARE(tool.listed().size(), 3);

    // The user takes board 1 into the editor, edits it and writes it.
    const QString key = defaultMac(1);
    QVERIFY(tool.discovery.TakeBoard(key));
    const BoardConfig listedRecord = tool.session.currentRecord;
    tool.session.currentRecord.setTextBytes(BoardConfig::Field::ServerDomain, 32,
                                            "written.by.the.tool");
    tool.session.currentRecord.setU16(BoardConfig::Field::Port, 1461);
    tool.session.currentRecord.setByte(BoardConfig::Field::Connect, 0);
    if (!writtenMac.isEmpty()) {
        MacBytes mac{};
        const QByteArray bytes = QByteArray::fromHex(writtenMac.toLatin1().replace(':', ""));
        QCOMPARE(bytes.size(), qsizetype(mac.size()));
        std::copy_n(bytes.begin(), mac.size(), mac.begin());
        tool.session.currentRecord.setMac(mac);
    }
    const BoardConfig written = tool.session.currentRecord;
    tool.session.operationState = OperationState::Writing;
    const qsizetype mark = sim.lines().size();
    if (direct)
        tool.link.startDirect(lab(1));
    else
        QVERIFY(tool.link.broadcast(settRequest(written)));

    // The write's status window: open until the board has answered (or refused) and its
    // answer has been read.
    const auto boardDone = [&] {
        const auto is = [&](const QString &event) {
            for (const auto &line : sim.lines().sliced(mark))
                if (line.value(QLatin1String("board")).toString() == lab(1) &&
                    line.value(QLatin1String("event")).toString() == event)
                    return true;
            return false;
        };
        return (is(QStringLiteral("drop")) || is(QStringLiteral("send"))) &&
               (direct ? !tool.link.isDirectOpen() || is(QStringLiteral("drop"))
                       : !tool.link.udpSocket().hasPendingDatagrams());
    };
    const bool answered = QTest::qWaitFor(
        [&] { return tool.session.operationState == OperationState::WriteDone || boardDone(); },
        3000);
    QVERIFY(answered);
    if (!confirmed)
        QTest::qWait(50); // a wrong confirmation would be handled by now
    const int state = int(tool.session.operationState.value());
    tool.session.operationState = OperationState::Idle;
    tool.link.closeDirect();

    const auto received = sim.waitForLog(
        BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("SETT"), lab(1)), 1000, mark);
    QVERIFY(received);
    QCOMPARE(BoardSimProcess::bytes(*received), settRequest(written));
    QCOMPARE(state, confirmed ? int(OperationState::WriteDone) : int(OperationState::Writing));
    const auto stored = tool.discovery.collection().value(key);
    QVERIFY(stored);
    QCOMPARE(*stored, confirmed ? written : listedRecord);
    if (confirmed) {
        // The board took the record, and confirmed with it.
        const auto adopt =
            sim.waitForLog(BoardSimProcess::match(QStringLiteral("adopt"), {}, lab(1)), 1000, mark);
        QVERIFY(adopt);
        BoardConfig kept = written;
        kept.setByte(BoardConfig::Field::Connect, 1);
        QCOMPARE(BoardSimProcess::bytes(*adopt), kept.toBytes());
    }
    // Other boards' records are untouched; every board saw the broadcast.
    QCOMPARE(*tool.discovery.collection().value(defaultMac(0)), *firstReplyOf(sim, lab(0)));
    const auto sett = BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("SETT"));
    QVERIFY(sim.waitForCount(sett, direct ? 1 : 3, 2000));
    QCOMPARE(sim.linesWhere(sett).size(), direct ? 1 : 3);
    QVERIFY2(sim.stop(), qPrintable(sim.errorString()));
}

void TestSearchLab::directRequestThatCannotStart_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("three parts") << QStringLiteral("10.77.0") << false;
    QTest::newRow("part above 255") << QStringLiteral("10.77.0.256") << false;
    QTest::newRow("not a number") << QStringLiteral("10.77.x.11") << false;
    QTest::newRow("blank around") << QStringLiteral(" 10.77.0.11") << false;
    // Well formed, but no board there: the status window words the lack of answers.
    QTest::newRow("nobody there") << lab(3) << true;
}

void TestSearchLab::directRequestThatCannotStart()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({QStringLiteral("0")})), qPrintable(sim.errorString()));
    LabTool tool;
    QVERIFY(tool.link.bindUdp());
    // A board from an earlier search, which the new search clears.
    tool.session.operationState = OperationState::Searching;
    tool.discovery.BoardRemove();
    BoardConfig earlier;
    earlier.setByte(5, 0x42);
    tool.discovery.BoardAdd(earlier);
    tool.session.operationState = OperationState::Idle;
    QCOMPARE(tool.listed().size(), 1);

    QString outcome;
    bool opened = false;
    SearchBoards(tool.session, tool.discovery, tool.link, {true, address}, [&] {
        opened = true;
        OperationStatus status(tool.session);
        status.ShowMsg();
        static_cast<void>(QTest::qWaitFor([&] { return status.isFinished(); }, 3000));
        outcome = status.text();
        status.cmdOK_Click();
    });

    QCOMPARE(opened, opens);
    QVERIFY(tool.listed().isEmpty());
    QCOMPARE(tool.session.nextRowIndex, std::int16_t{1});
    QCOMPARE(tool.session.operationState.value(),
             opens ? OperationState::Idle : OperationState::Searching);
    QCOMPARE(outcome, opens ? QStringLiteral("Procura sem resultados") : QString());
    QVERIFY(!tool.link.isDirectOpen());
    QVERIFY(!sim.waitForLog(BoardSimProcess::match(QStringLiteral("recv")), 200));
}

QTEST_GUILESS_MAIN(TestSearchLab)
#include "tst_search_lab.moc"
