// The board simulator's firmware port, which the firmware tests rely on: what it records
// of a stream, how each fault ends the connection, and a board that opens it only after a
// FIRS. Then the replies it loses on purpose and the options it applies later, which the
// watch's tests rely on.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "protocol/BoardConfig.h"
#include "protocol/Messages.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

using vorlane::test::BoardSimProcess;

namespace {

// Puts the firmware's length in front of it as four bytes, most significant first, which is the
// stream the firmware port reads. For 70000 (0x00011170) the prefix is 00 01 11 70, matching the
// "prefix" text that firmwareRecorded expects.
QByteArray prefixed(const QByteArray &firmware)
{
    QByteArray stream(4, '\0');
    const auto n = static_cast<quint32>(firmware.size());
    for (int i = 0; i < 4; ++i)
        stream[i] = static_cast<char>((n >> (24 - 8 * i)) & 0xFF);
    return stream + firmware;
}

// Sends count FINDs to the board, one every 20 ms, and returns the lines of the log that
// the board sent back: its replies, after a last wait for them.
QList<vorlane::test::SimLine> findReplies(BoardSimProcess &sim, const QString &board, int count)
{
    // Only lines logged after this index count, so lines from earlier requests to the same
    // simulator are not taken as replies to these.
    const qsizetype from = sim.lines().size();
    QUdpSocket socket;
    for (int i = 0; i < count; ++i) {
        socket.writeDatagram(vorlane::findRequest(), QHostAddress(board), 1460);
        QTest::qWait(20);
    }
    // Waits up to 5000 ms until the simulator has logged count FIND receipts since from; the 200
    // ms after that leaves time for replies sent some while after their request.
    sim.waitForCount(BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIND")), count,
                     5000, from);
    QTest::qWait(200);
    QList<vorlane::test::SimLine> sent;
    const QList<vorlane::test::SimLine> all = sim.lines();
    // Only "send" lines are kept; replies the board lost are logged as "drop" events and are not
    // counted here.
    for (qsizetype i = from; i < all.size(); ++i) {
        if (BoardSimProcess::match(QStringLiteral("send"))(all[i]))
            sent << all[i];
    }
    return sent;
}

// Firmware bytes that vary with position, byte i being (i*31+7) mod 256: 7, 38, 69 and so on.
// Because 31 is odd, the pattern repeats only every 256 bytes, so a lost or moved byte changes
// both the hash and the kept file.
QByteArray firmware(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return bytes;
}

} // namespace

// Each test starts its own BoardSimProcess on the first lab board address; initTestCase runs
// VORLANE_REQUIRE_LAB once, before any of them.
class TestBoardSimLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { VORLANE_REQUIRE_LAB(); }
    void firmwareRecorded();
    void firmwareFaults_data();
    void firmwareFaults();
    void strictFirmwarePortOpensAfterFirs_data();
    void strictFirmwarePortOpensAfterFirs();
    void lostReplies_data();
    void lostReplies();
    void optionsApplyLater();
};

void TestBoardSimLab::firmwareRecorded()
{
    BoardSimProcess sim;
    const QString board = BoardSimProcess::labBoardIps().value(0);
    // --firmware-dir points into the simulator's work directory, where the file named in the
    // fw-end line is read back at the end.
    QVERIFY2(sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1"),
                        QStringLiteral("--firmware-dir"), sim.workDir()}),
             qPrintable(sim.errorString()));
    const QByteArray bytes = firmware(70000);
    QTcpSocket socket;
    socket.connectToHost(board, 1470);
    QVERIFY(socket.waitForConnected(3000));
    // The length first, then the bytes in three writes with pauses between.
    const QByteArray stream = prefixed(bytes);
    // The stream goes in three writes: the prefix alone, then 1024 bytes, then the remaining
    // 68976. Waiting for the simulator's log between writes keeps each one a separate read on the
    // board's side, which is what makes the first two segments exactly 4 and 1024.
    socket.write(stream.first(4));
    QVERIFY(sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-prefix"))));
    socket.write(stream.sliced(4, 1024));
    QVERIFY(sim.waitForCount(BoardSimProcess::match(QStringLiteral("fw-data")), 2));
    socket.write(stream.sliced(4 + 1024));

    // The board closes once it has every byte.
    const auto end = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-end")));
    QVERIFY(end);
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(end->value(QLatin1String("closed_by")).toString(), QStringLiteral("board"));
    QVERIFY(end->value(QLatin1String("complete")).toBool());
    QCOMPARE(end->value(QLatin1String("prefix")).toString(), QStringLiteral("00011170"));
    // length is what the prefix announced and received is what arrived; both must be 70000.
    QCOMPARE(end->value(QLatin1String("length")).toInteger(), 70000);
    QCOMPARE(end->value(QLatin1String("received")).toInteger(), 70000);
    const QJsonArray segments = end->value(QLatin1String("segments")).toArray();
    QCOMPARE(segments.at(0).toInt(), 4);
    QCOMPARE(segments.at(1).toInt(), 1024);
    // Past the second segment, TCP may deliver the rest in any number of pieces, so only the sum
    // is checked: 4 + 1024 + 68976 = 70004, prefix included.
    qint64 total = 0;
    for (const auto &segment : segments)
        total += segment.toInteger();
    QCOMPARE(total, 70004);
    QCOMPARE(end->value(QLatin1String("sha256")).toString().toLatin1(),
             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // The file the simulator kept must hold exactly the firmware, without its prefix.
    QFile kept(end->value(QLatin1String("file")).toString());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    QVERIFY2(sim.stop(), qPrintable(sim.errorString()));
}

// Each row gives the board option, who ends the connection in the fw-end line, and the firmware
// bytes counted. The close and reset limits count the 4-byte prefix: after 1028 stream bytes, 1024
// firmware bytes were taken, and a reset after 4 bytes leaves none.
void TestBoardSimLab::firmwareFaults_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("closedBy"); // empty: the connection is refused
    QTest::addColumn<qint64>("received");  // firmware bytes the board took
    QTest::newRow("refused") << QStringLiteral("fault=refuse-fw") << QString() << qint64{0};
    QTest::newRow("closed after 1028 bytes")
        << QStringLiteral("fw-close-after=1028") << QStringLiteral("board") << qint64{1024};
    QTest::newRow("reset after 4 bytes")
        << QStringLiteral("fw-reset-after=4") << QStringLiteral("board-reset") << qint64{0};
    QTest::newRow("never closed") << QStringLiteral("fault=fw-hold") << QStringLiteral("tool")
                                  << qint64{3000};
}

void TestBoardSimLab::firmwareFaults()
{
    QFETCH(QString, options);
    QFETCH(QString, closedBy);
    QFETCH(qint64, received);
    BoardSimProcess sim;
    const QString board = BoardSimProcess::labBoardIps().value(0);
    QVERIFY2(sim.start({QStringLiteral("--board"), board + QLatin1Char(',') + options}),
             qPrintable(sim.errorString()));
    QTcpSocket socket;
    QSignalSpy errors(&socket, &QTcpSocket::errorOccurred);
    socket.connectToHost(board, 1470);
    // A refused connection writes nothing and leaves no fw-end line, so this row ends with the
    // refusal error.
    if (closedBy.isEmpty()) {
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
        QVERIFY2(sim.stop(), qPrintable(sim.errorString()));
        return;
    }
    QVERIFY(socket.waitForConnected(3000));
    // 3000 firmware bytes plus the prefix go out in a single write.
    socket.write(prefixed(firmware(3000)));
    // With fw-hold the board never closes. The test therefore waits for fw-complete, checks that
    // the socket is still open 100 ms later, and closes it itself, which the board logs as
    // closed_by "tool".
    if (closedBy == QLatin1String("tool")) {
        // Everything arrived, and the board still holds the connection.
        QVERIFY(sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-complete"))));
        QTest::qWait(100);
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        socket.disconnectFromHost();
    }
    const auto end = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-end")));
    QVERIFY(end);
    QCOMPARE(end->value(QLatin1String("closed_by")).toString(), closedBy);
    QCOMPARE(end->value(QLatin1String("received")).toInteger(), received);
#ifdef Q_OS_WIN
    // Under Wine the event for the board's close now and then never reaches Qt's event loop,
    // though the close is there: a wait that asks the socket itself sees it at once.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        QVERIFY(socket.waitForDisconnected(5000));
#endif
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    // Only the reset row checks the kind of error: the board's reset must reach Qt as
    // RemoteHostClosedError.
    if (closedBy == QLatin1String("board-reset"))
        QCOMPARE(socket.error(), QAbstractSocket::RemoteHostClosedError);
    QVERIFY2(sim.stop(), qPrintable(sim.errorString()));
}

// delayMs runs from the FIRS receipt to the fw-listen line: the --strict-firmware flag is expected
// to open the port at once, and fw-strict=400 on the board 400 ms later.
void TestBoardSimLab::strictFirmwarePortOpensAfterFirs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("delayMs"); // from FIRS to the port's opening
    const QString board = BoardSimProcess::labBoardIps().value(0);
    QTest::newRow("--strict-firmware")
        << QStringList{QStringLiteral("--strict-firmware"), QStringLiteral("--board"), board}
        << qint64{0};
    QTest::newRow("fw-strict=400")
        << QStringList{QStringLiteral("--board"), board + QStringLiteral(",fw-strict=400")}
        << qint64{400};
}

void TestBoardSimLab::strictFirmwarePortOpensAfterFirs()
{
    QFETCH(QStringList, arguments);
    QFETCH(qint64, delayMs);
    BoardSimProcess sim;
    const QString board = BoardSimProcess::labBoardIps().value(0);
    QVERIFY2(sim.start(arguments), qPrintable(sim.errorString()));
    // Empty when the connection was refused; otherwise what happened instead.
    const auto notRefused = [&board] {
        // Used twice: before any FIRS, and again after the stream has ended. Both times the
        // firmware port must refuse.
        QTcpSocket socket;
        QSignalSpy errors(&socket, &QTcpSocket::errorOccurred);
        socket.connectToHost(board, 1470);
        // Windows may refuse at once, inside connectToHost().
        if (errors.isEmpty() && !errors.wait(3000))
            return QStringLiteral("no error within 3 s, state %1").arg(socket.state());
        if (socket.error() != QAbstractSocket::ConnectionRefusedError)
            return QStringLiteral("error %1: %2").arg(socket.error()).arg(socket.errorString());
        return QString();
    };
    QString instead = notRefused();
    QVERIFY2(instead.isEmpty(), qPrintable(instead));

    QTcpSocket direct;
    direct.connectToHost(board, 1461);
    QVERIFY(direct.waitForConnected(3000));
    // A FIRS message, made of the four-letter tag and 159 zero bytes, goes over TCP port 1461, and
    // the simulator logs it as a received FIRS.
    direct.write(QByteArray("FIRS") + QByteArray(159, '\0'));
    const auto firs =
        sim.waitForLog(BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIRS")));
    QVERIFY(firs);
    const auto listen = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-listen")));
    QVERIFY(listen);
    QVERIFY(!listen->contains(QLatin1String("error")));
    // Log times are in microseconds. The port must open no sooner than delayMs and less than 200
    // ms later: for example, FIRS at 1000000 µs and fw-listen at 1412000 µs give 412 ms, which
    // falls inside 400..599 for the fw-strict=400 row.
    const qint64 openedAfterMs = (listen->value(QLatin1String("t_us")).toInteger() -
                                  firs->value(QLatin1String("t_us")).toInteger()) /
                                 1000;
    QVERIFY2(openedAfterMs >= delayMs && openedAfterMs < delayMs + 200,
             qPrintable(QString::number(openedAfterMs)));

    QTcpSocket socket;
    socket.connectToHost(board, 1470);
    QVERIFY(socket.waitForConnected(3000));
    socket.write(prefixed(firmware(500)));
    const auto end = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-end")));
    QVERIFY(end);
    QVERIFY(end->value(QLatin1String("complete")).toBool());
    // One stream per FIRS: the port is shut again.
    QVERIFY(sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-unlisten"))));
    instead = notRefused();
    QVERIFY2(instead.isEmpty(), qPrintable(instead));
    QVERIFY2(sim.stop(), qPrintable(sim.errorString()));
}

// Each row bounds the replies actually sent for 40 FINDs; "drop=100%" also exercises the trailing
// percent sign.
void TestBoardSimLab::lostReplies_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::newRow("none lost") << QStringLiteral("drop=0") << 40 << 40;
    QTest::newRow("every one lost") << QStringLiteral("drop=100%") << 0 << 0;
    // Binomial(40, 0.5) lies outside 8..32 about once in 100000 runs.
    QTest::newRow("half lost") << QStringLiteral("drop=50") << 8 << 32;
}

void TestBoardSimLab::lostReplies()
{
    QFETCH(QString, option);
    QFETCH(int, least);
    QFETCH(int, most);
    BoardSimProcess sim;
    const QString board = BoardSimProcess::labBoardIps().value(0);
    QVERIFY2(sim.start({QStringLiteral("--board"), board + QLatin1Char(',') + option}),
             qPrintable(sim.errorString()));
    const auto sent = findReplies(sim, board, 40);
    QVERIFY2(sent.size() >= least && sent.size() <= most, qPrintable(QString::number(sent.size())));
    // Each FIND must end either in a sent reply or in a drop line with this reason, so sent plus
    // lost is 40 in every row.
    const auto lost = sim.linesWhere([](const vorlane::test::SimLine &line) {
        return line.value(QStringLiteral("event")).toString() == QLatin1String("drop") &&
               line.value(QStringLiteral("reason")).toString() ==
                   QLatin1String("reply lost (drop)");
    });
    QCOMPARE(lost.size() + sent.size(), 40);
}

// at=S:OPTION applies a board option S seconds after the board is ready: a field changes, the
// board goes silent and answers again.
void TestBoardSimLab::optionsApplyLater()
{
    BoardSimProcess sim;
    const QString board = BoardSimProcess::labBoardIps().value(0);
    QVERIFY2(sim.start({QStringLiteral("--board"),
                        board + QStringLiteral(",at=1:port=2001,at=1:silent,at=2:awake")}),
             qPrintable(sim.errorString()));
    // A reply's record starts after its four-byte tag, and the port field is read from there.
    // Before the options apply, it is 4001, defaultRecord's port.
    const auto port = [](const vorlane::test::SimLine &reply) {
        return vorlane::BoardConfig::fromBytes(BoardSimProcess::bytes(reply).mid(4))
            ->u16(vorlane::BoardConfig::Field::Port);
    };
    const auto before = findReplies(sim, board, 1);
    QCOMPARE(before.size(), 1);
    QCOMPARE(port(before.constFirst()), 4001);
    // The first "at" line shows the 1-second options have begun. The three FINDs that follow go
    // unanswered because silent is on, and at that point exactly two "at" lines exist, since
    // awake, due at 2 s, has not yet applied.
    QVERIFY(sim.waitForLog(BoardSimProcess::match(QStringLiteral("at")), 3000));
    QVERIFY(findReplies(sim, board, 3).isEmpty());
    QCOMPARE(sim.linesWhere(BoardSimProcess::match(QStringLiteral("at"))).size(), 2);
    // After the third "at" line the board answers again, and its reply carries port 2001: the
    // option applied at 1 s, which silent kept hidden until now.
    QVERIFY(sim.waitForCount(BoardSimProcess::match(QStringLiteral("at")), 3, 3000));
    const auto after = findReplies(sim, board, 1);
    QCOMPARE(after.size(), 1);
    QCOMPARE(port(after.constFirst()), 2001);
}

QTEST_GUILESS_MAIN(TestBoardSimLab)
#include "tst_boardsim_lab.moc"
