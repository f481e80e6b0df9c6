// The two configuration sockets against simulated boards, in the test lab: what goes out
// on each transport in each operation state, and how the direct link collects, hands on
// and closes on a reply.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "protocol/ConfigLink.h"

#include <QSignalSpy>
#include <QTest>

using namespace vorlane;
using vorlane::test::BoardSimProcess;

namespace {

// Points at the static function that maps a board index to its lab address; every test uses
// indexes 0 to 4, which is why initTestCase asks for at least five addresses.
constexpr auto lab = &BoardSimProcess::labBoardIp;

// Builds the simulator's "--board" argument pair. Options ride after a comma on the address, so
// board(0, "fault=silent") gives "--board" and the address of board 0 followed by ",fault=silent".
QStringList board(int i, const QString &options = {})
{
    return {QStringLiteral("--board"),
            options.isEmpty() ? lab(i) : lab(i) + QLatin1Char(',') + options};
}

// Fills each byte with 255 minus its index (byte 0 is 255, byte 1 is 254), so the bytes sent for a
// write or upload can be checked one by one.
BoardConfig editedRecord()
{
    BoardConfig record;
    for (int i = 0; i < BoardConfig::Size; ++i)
        record.setByte(i, static_cast<std::uint8_t>(255 - i));
    return record;
}

} // namespace

class TestConfigLinkLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void broadcastReachesEveryBoard();
    void directRequestByState_data();
    void directRequestByState();
    void directReply_data();
    void directReply();
    void refusedConnection();
    void udpRepliesByLengthAndGate();

private:
    SessionState m_session;
    std::unique_ptr<ConfigLink> m_link;
    std::unique_ptr<BoardSimProcess> m_sim;
};

void TestConfigLinkLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    // The tests address boards 0 to 4.
    QVERIFY(BoardSimProcess::labBoardIps().size() >= 5);
}

void TestConfigLinkLab::init()
{
    // Each test starts from a fresh session. The link is built over m_session, and the tests then
    // set the operation state on m_session before each send and read directRequestSent back from
    // it.
    m_session = SessionState();
    m_link = std::make_unique<ConfigLink>(m_session);
    // Without the UDP socket bound, neither broadcasts nor UDP replies can be tested; the socket's
    // own error text is shown on failure.
    QVERIFY2(m_link->bindUdp(), qPrintable(m_link->udpErrorString()));
    m_sim = std::make_unique<BoardSimProcess>();
}

void TestConfigLinkLab::cleanup()
{
    // The simulator is stopped and its error text is read before the object is destroyed. The
    // check comes after the reset because a failing QVERIFY returns at once and would otherwise
    // leave the simulator alive.
    const bool clean = m_sim->stop();
    const QString error = m_sim->errorString();
    m_sim.reset();
    QVERIFY2(clean, qPrintable(error));
    m_link.reset();
}

void TestConfigLinkLab::broadcastReachesEveryBoard()
{
    // Starts three simulated boards. All of them must hear the one broadcast and answer it.
    QVERIFY2(m_sim->start({QStringLiteral("--lab-boards"), QStringLiteral("3")}),
             qPrintable(m_sim->errorString()));
    QSignalSpy replies(m_link.get(), &ConfigLink::searchReply);
    // Requests and replies depend on the state, so Searching is set before the FIND goes out.
    m_session.operationState = OperationState::Searching;
    QVERIFY(m_link->broadcast(findRequest()));

    // One searchReply per board, within 3 s.
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 3, 3000);
    // Matches the UDP "recv" lines whose bytes are FIND.
    const auto find = BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIND"), {},
                                             QStringLiteral("udp"));
    QVERIFY(m_sim->waitForCount(find, 3));
    const auto received = m_sim->linesWhere(find);
    QCOMPARE(received.size(), 3);
    for (const auto &line : received) {
        QCOMPARE(BoardSimProcess::bytes(line), QByteArray("FIND"));
        // Each board saw the limited broadcast address as the destination, and the tool's lab
        // address with source port 5001 as the sender.
        QCOMPARE(line.value(QLatin1String("to")).toString(), QStringLiteral("255.255.255.255"));
        QCOMPARE(line.value(QLatin1String("from")).toString(),
                 qEnvironmentVariable("LAB_TOOL_IP") + QStringLiteral(":5001"));
    }
}

void TestConfigLinkLab::directRequestByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("request"); // empty: nothing is sent and the link closes
    // Each row pairs a state with the exact bytes the direct link must send in it. Write and
    // upload carry the session's current record, which the test sets to editedRecord.
    QTest::newRow("searching") << int(OperationState::Searching) << findRequest();
    QTest::newRow("writing") << int(OperationState::Writing) << settRequest(editedRecord());
    QTest::newRow("uploading") << int(OperationState::Uploading) << firsRequest(editedRecord());
    QTest::newRow("idle") << int(OperationState::Idle) << QByteArray();
    QTest::newRow("write done") << int(OperationState::WriteDone) << QByteArray();
}

void TestConfigLinkLab::directRequestByState()
{
    QFETCH(int, state);
    QFETCH(QByteArray, request);
    // A silent board: the request is logged, nothing comes back.
    QVERIFY2(m_sim->start(board(0, QStringLiteral("fault=silent"))),
             qPrintable(m_sim->errorString()));
    QSignalSpy sent(m_link.get(), &ConfigLink::directRequestWasSent);
    m_session.operationState = static_cast<OperationState>(state);
    m_session.currentRecord = editedRecord();
    m_link->startDirect(lab(0));

    // States with no request: the tool closes the link itself, the board logs no received bytes,
    // and the link reports no request as sent.
    if (request.isEmpty()) {
        const auto closed = m_sim->waitForLog(BoardSimProcess::match(QStringLiteral("closed")));
        QVERIFY(closed);
        QCOMPARE(closed->value(QLatin1String("by")).toString(), QStringLiteral("tool"));
        QVERIFY(m_sim->linesWhere(BoardSimProcess::match(QStringLiteral("recv"))).isEmpty());
        QVERIFY(!m_link->isDirectOpen());
        QVERIFY(!m_session.directRequestSent);
        QCOMPARE(sent.size(), 0);
        return;
    }
    // Waits for the TCP bytes that board 0 received from the tool.
    const auto line = m_sim->waitForLog(
        BoardSimProcess::match(QStringLiteral("recv"), {}, lab(0), QStringLiteral("tcp")));
    QVERIFY(line);
    QCOMPARE(BoardSimProcess::bytes(*line), request);
    QVERIFY(m_session.directRequestSent);
    QCOMPARE(sent.size(), 1);
    // The board stays silent, so the link remains open until closeDirect, and the board then logs
    // the close.
    QVERIFY(m_link->isDirectOpen()); // no answer yet: the command closes it
    m_link->closeDirect();
    QVERIFY(!m_link->isDirectOpen());
    QVERIFY(m_sim->waitForLog(BoardSimProcess::match(QStringLiteral("closed"))));
}

void TestConfigLinkLab::directReply_data()
{
    // Boards keep the connection open after replying unless the row says otherwise, so
    // a close by the tool shows that the reply ended the link.
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("closedBy"); // empty: the link stays open
    QTest::addColumn<int>("segments");
    const QString tool = QStringLiteral("tool");
    QTest::newRow("whole reply") << QString() << true << tool << 1;
    QTest::newRow("two segments") << QStringLiteral("fault=split,split-at=100,split-pause=150")
                                  << true << tool << 2;
    QTest::newRow("split right after the tag")
        << QStringLiteral("fault=split,split-at=4,split-pause=50") << true << tool << 2;
    QTest::newRow("200 bytes") << QStringLiteral("fault=long") << true << tool << 1;
    QTest::newRow("byte 103 of 5") << QStringLiteral("byte103=5") << true << tool << 1;
    QTest::newRow("answered twice") << QStringLiteral("fault=twice") << true << tool << 1;
    QTest::newRow("other tag") << QStringLiteral("tag=SETC") << false << tool << 1;
    QTest::newRow("162 bytes, board keeps the link")
        << QStringLiteral("fault=short") << false << QString() << 1;
    QTest::newRow("162 bytes, board closes")
        << QStringLiteral("fault=short,close") << false << QStringLiteral("board") << 1;
}

void TestConfigLinkLab::directReply()
{
    QFETCH(QString, options);
    QFETCH(bool, accepted);
    QFETCH(QString, closedBy);
    QFETCH(int, segments);
    // A ",close" in the row is removed, which lets the board close after replying. Any other row
    // gets "fault=keep-open", so only the tool can end the link; "fault=long" becomes
    // "fault=long,fault=keep-open".
    QString boardOptions = options.contains(QLatin1String(",close"))
                               ? options.remove(QLatin1String(",close"))
                               : options + QStringLiteral(",fault=keep-open");
    QVERIFY2(m_sim->start(board(0, boardOptions)), qPrintable(m_sim->errorString()));
    QSignalSpy replies(m_link.get(), &ConfigLink::searchReply);
    m_session.operationState = OperationState::Searching;
    m_link->startDirect(lab(0));

    // Rows with no expected close: the board has answered, and 200 ms later the link must still be
    // open with no close logged on either side.
    if (closedBy.isEmpty()) {
        QVERIFY(m_sim->waitForLog(BoardSimProcess::match(QStringLiteral("send"))));
        QTest::qWait(200);
        QVERIFY(m_link->isDirectOpen());
        QVERIFY(m_sim->linesWhere(BoardSimProcess::match(QStringLiteral("closed"))).isEmpty());
    } else {
        // The side that closed must match the row, and the link must report itself closed soon
        // after.
        const auto closed = m_sim->waitForLog(BoardSimProcess::match(QStringLiteral("closed")));
        QVERIFY(closed);
        QCOMPARE(closed->value(QLatin1String("by")).toString(), closedBy);
        QTRY_VERIFY(!m_link->isDirectOpen());
    }
    // Counts how many send lines the board logged, one per segment. "answered twice" expects a
    // single one.
    const auto sent = m_sim->linesWhere(BoardSimProcess::match(QStringLiteral("send")));
    QCOMPARE(sent.size(), segments);
    QCOMPARE(replies.size(), accepted ? 1 : 0);
    if (accepted) {
        QByteArray stream;
        for (const auto &line : sent)
            stream += BoardSimProcess::bytes(line);
        // The segments are joined before comparing, so a reply split after the 4-byte tag or at
        // byte 100 must arrive whole. The record is bytes 4 to 162 of the stream, so anything past
        // byte 163 in the 200-byte reply is ignored.
        QCOMPARE(replies.at(0).at(0).value<BoardConfig>().toBytes(), stream.sliced(4, 159));
    }
}

void TestConfigLinkLab::refusedConnection()
{
    // Nothing listens on the address: the error event closes the link, nothing else changes.
    QSignalSpy errors(&m_link->directSocket(), &QTcpSocket::errorOccurred);
    // No simulator runs here, so nothing listens at board 4's address.
    m_session.operationState = OperationState::Searching;
    m_link->startDirect(lab(4));
    // Exactly one socket error within 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 5000);
    QVERIFY(!m_link->isDirectOpen());
    // A refused connection must leave the state as it was and must not mark a request as sent.
    QCOMPARE(m_session.operationState.value(), OperationState::Searching);
    QVERIFY(!m_session.directRequestSent);
}

void TestConfigLinkLab::udpRepliesByLengthAndGate()
{
    // The board with the longest delay answers last: once its reply is in, every other
    // reply has been read.
    QVERIFY2(m_sim->start(
                 board(0, QStringLiteral("fault=short")) + board(1, QStringLiteral("fault=long")) +
                 board(2, QStringLiteral("byte103=5")) + board(3, QStringLiteral("byte103=10")) +
                 board(4, QStringLiteral("delay=100"))),
             qPrintable(m_sim->errorString()));
    // Board 0 replies 162 bytes and is dropped. Board 1 replies 200 bytes and is taken. Board 2
    // sets byte 103 to 5, which the UDP gate drops. Board 3 sets it to 10, which is taken. Board 4
    // replies last after its delay.
    QSignalSpy replies(m_link.get(), &ConfigLink::searchReply);
    m_session.operationState = OperationState::Searching;
    QVERIFY(m_link->broadcast(findRequest()));
    // Builds board 4's MAC as "02:00:" followed by its four address octets in two-digit upper-case
    // hex, so octet 77 gives "4D" and octet 0 gives "00".
    const QString last = QStringLiteral("02:00:") + [] {
        QStringList parts;
        for (const QString &octet : lab(4).split(QLatin1Char('.')))
            parts << QStringLiteral("%1").arg(octet.toInt(), 2, 16, QLatin1Char('0')).toUpper();
        return parts.join(QLatin1Char(':'));
    }();
    // Stops waiting when the most recent reply is board 4's.
    QTRY_VERIFY_WITH_TIMEOUT(
        !replies.isEmpty() && replies.last().at(0).value<BoardConfig>().macText() == last, 3000);
    QStringList answered;
    for (const auto &reply : std::as_const(replies))
        answered << reply.at(0).value<BoardConfig>().addressText(BoardConfig::Field::IP);
    // The replies arrive in this order, and the three rejected boards are absent.
    QCOMPARE(answered, (QStringList{lab(1), lab(3), lab(4)}));
}

QTEST_GUILESS_MAIN(TestConfigLinkLab)
#include "tst_configlink_lab.moc"
