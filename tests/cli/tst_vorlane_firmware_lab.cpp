// vorlane firmware against simulated boards in the test lab: one board, twenty at once,
// one board closing early among others, and the checks that stop an upload before anything
// is sent. The simulator's log tells what each board received.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"
#include "protocol/BoardConfig.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlane;
using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::SimLine;
using vorlane::test::VorlaneRun;

namespace {

// Builds one firmware file in a temporary folder, starts the board simulator with the boards each
// case needs, and runs the vorlane binary's firmware command against them. It then reads the
// simulator's log to see what each board was sent. streamEnds collects each board's fw-end line,
// and verifyWhole checks it against the file's length, length prefix and SHA-256. initTestCase
// must run first, because it fills the path and digest every case uses. It also asks the lab for
// at least twenty board addresses.
constexpr int FirmwareBytes = 2500; // three chunks: 1024, 1024, 452

// Pointers to the simulator's static lookups, so lab(i) and macOf(i) below give the address and
// MAC of lab board i.
constexpr auto lab = &BoardSimProcess::labBoardIp;
constexpr auto macOf = &BoardSimProcess::labBoardMac;

} // namespace

class TestVorlaneFirmwareLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oneBoard_data();
    void oneBoard();
    void twentyBoardsAtOnce();
    void boardClosingEarlyAmongOthers();
    void stoppedBeforeAnythingIsSent_data();
    void stoppedBeforeAnythingIsSent();
    void boardsSharingAnIp();
    void reachableAmongUnreachable();

private:
    // The end of each board's stream, by board address.
    QHash<QString, SimLine> streamEnds(BoardSimProcess &sim, int count);
    void verifyWhole(const SimLine &end);

    // Holds firmware.bin for the whole run; QTemporaryDir removes the folder when the test object
    // goes away.
    QTemporaryDir m_dir;
    QString m_file;
    // Lowercase hex digest from QByteArray::toHex, compared with the sha256 field of each board's
    // fw-end line.
    QByteArray m_sha256;
};

void TestVorlaneFirmwareLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    // twentyBoardsAtOnce names lab addresses 0 to 19, so the lab must offer at least that many.
    QVERIFY(BoardSimProcess::labBoardIps().size() >= 20);
    QByteArray bytes(FirmwareBytes, '\0');
    // Fills the bytes from the index, so the content is fixed and varied: byte 1 is 37+11 = 48,
    // byte 7 is (259+11)&0xFF = 14.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 37 + 11) & 0xFF);
    m_sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    m_file = m_dir.filePath(u"firmware.bin"_s);
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes when it leaves scope, so the bytes are on disk before any case runs.
    file.write(bytes);
}

QHash<QString, SimLine> TestVorlaneFirmwareLab::streamEnds(BoardSimProcess &sim, int count)
{
    // A board logs fw-end whether its stream was whole or not, which boardClosingEarlyAmongOthers
    // relies on.
    const auto ends = BoardSimProcess::match(u"fw-end"_s);
    // Waits for count such lines, with 5000 as the wait's limit, before reading any of them.
    sim.waitForCount(ends, count, 5000);
    QHash<QString, SimLine> byBoard;
    // Keyed by the line's board field, which callers look up by lab address; a second line for one
    // board would replace the first, so callers compare the size with the board count.
    for (const SimLine &line : sim.linesWhere(ends))
        byBoard.insert(line.value(u"board").toString(), line);
    return byBoard;
}

void TestVorlaneFirmwareLab::verifyWhole(const SimLine &end)
{
    QVERIFY(end.value(u"complete").toBool());
    QCOMPARE(end.value(u"length").toInteger(), FirmwareBytes);
    // The prefix is the length as eight hex digits: 2500 = 9·256 + 12·16 + 4 = 0x9c4, so 000009c4.
    QCOMPARE(end.value(u"prefix").toString(), u"000009c4"_s);
    QCOMPARE(end.value(u"excess").toInteger(), 0);
    // The board reports text, so it is turned into Latin-1 bytes to compare with the QByteArray
    // from initTestCase.
    QCOMPARE(end.value(u"sha256").toString().toLatin1(), m_sha256);
}

void TestVorlaneFirmwareLab::oneBoard_data()
{
    QTest::addColumn<QStringList>("options");
    // No options: vorlane has to find the board by broadcast first.
    QTest::newRow("found by broadcast") << QStringList();
    // --direct with the board's own address supplies the link instead.
    QTest::newRow("over the direct link") << QStringList{u"--direct"_s, lab(0)};
}

void TestVorlaneFirmwareLab::oneBoard()
{
    QFETCH(QStringList, options);
    BoardSimProcess sim;
    QVERIFY2(sim.start({u"--board"_s, lab(0) + u",version=1.2,port=4321"_s}),
             qPrintable(sim.errorString()));
    const VorlaneRun run =
        runVorlane(QStringList{u"firmware"_s, m_file, macOf(0)} + options, 60000);
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    // Not a terminal: one line per board and outcome.
    QCOMPARE(run.out, macOf(0) + u"  "_s + lab(0).leftJustified(15) +
                          u"  Carregamento de firmware completo\n"_s);

    // FIRS over the direct link to the board's own address, with its own stored record.
    const auto imin = sim.waitForLog(BoardSimProcess::match(u"send"_s, u"IMIN"_s, lab(0)));
    // The board sends IMIN carrying its record, and FIRS is what it receives back; both are waited
    // for by tag and address.
    const auto firs = sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"FIRS"_s, lab(0)));
    QVERIFY(imin && firs);
    // In both rows the FIRS came over TCP, not with the search.
    QCOMPARE(firs->value(u"transport").toString(), u"tcp"_s);
    // sliced(4) drops each message's first four bytes, so the rest of FIRS must equal the rest of
    // IMIN byte for byte.
    QCOMPARE(BoardSimProcess::bytes(*firs).sliced(4), BoardSimProcess::bytes(*imin).sliced(4));
    const auto ends = streamEnds(sim, 1);
    QCOMPARE(ends.size(), 1);
    verifyWhole(ends.value(lab(0)));
}

void TestVorlaneFirmwareLab::twentyBoardsAtOnce()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start({u"--lab-boards"_s, u"20"_s}), qPrintable(sim.errorString()));
    // Boards named by address rather than MAC, with --json so each board's result can be read.
    QStringList arguments{u"firmware"_s, m_file, u"--json"_s};
    for (int i = 0; i < 20; ++i)
        arguments << lab(i);
    // 120000 gives twenty streams twice the one-board limit.
    const VorlaneRun run = runVorlane(arguments, 120000);
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    const QJsonArray boards = run.json().value(u"boards").toArray();
    QCOMPARE(boards.size(), 20);
    for (const QJsonValue &board : boards) {
        QCOMPARE(board[u"status"].toInt(), 0);
        QCOMPARE(board[u"outcome"].toString(), u"Carregamento de firmware completo"_s);
    }

    const auto ends = streamEnds(sim, 20);
    QCOMPARE(ends.size(), 20);
    for (const SimLine &end : ends)
        verifyWhole(end);
    // Each board's FIRS carries its own record.
    for (int i = 0; i < 20; ++i) {
        const auto imin = sim.waitForLog(BoardSimProcess::match(u"send"_s, u"IMIN"_s, lab(i)));
        const auto firs = sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"FIRS"_s, lab(i)));
        QVERIFY(imin && firs);
        QCOMPARE(BoardSimProcess::bytes(*firs).sliced(4), BoardSimProcess::bytes(*imin).sliced(4));
    }
    // The streams ran side by side: every board had its connection before any had its file.
    qint64 lastAccept = 0;
    // Starts at the largest value so the earliest fw-complete time replaces it, as lastAccept
    // starts at 0 for the latest fw-accept.
    qint64 firstComplete = std::numeric_limits<qint64>::max();
    for (const SimLine &line : sim.linesWhere(BoardSimProcess::match(u"fw-accept"_s)))
        lastAccept = std::max(lastAccept, line.value(u"t_us").toInteger());
    for (const SimLine &line : sim.linesWhere(BoardSimProcess::match(u"fw-complete"_s)))
        firstComplete = std::min(firstComplete, line.value(u"t_us").toInteger());
    // Had any board finished before the last was connected, the uploads would not have overlapped;
    // both times go into the failure message.
    QVERIFY2(lastAccept < firstComplete, qPrintable(u"%1 %2"_s.arg(lastAccept).arg(firstComplete)));
}

void TestVorlaneFirmwareLab::boardClosingEarlyAmongOthers()
{
    BoardSimProcess sim;
    // Three lab boards, with fw-close-after=1500 given to board 1 alone.
    QVERIFY2(
        sim.start({u"--lab-boards"_s, u"3"_s, u"--board"_s, lab(1) + u",fw-close-after=1500"_s}),
        qPrintable(sim.errorString()));
    const VorlaneRun run =
        runVorlane({u"firmware"_s, m_file, lab(0), lab(1), lab(2), u"--json"_s}, 60000);
    // One failed board makes 6 the whole run's exit status.
    QCOMPARE(run.status, 6);
    QVERIFY2(run.err.contains(macOf(1) + u": Falha ao carregar firmware"_s), qPrintable(run.err));
    QHash<QString, QJsonObject> results;
    // Keyed by the IP field, so each result is found whatever the array's order.
    for (const QJsonValue &board : run.json().value(u"boards").toArray())
        results.insert(board[u"IP"].toString(), board.toObject());
    QCOMPARE(results.value(lab(1)).value(u"status").toInt(), 6);
    QCOMPARE(results.value(lab(1)).value(u"outcome").toString(), u"Falha ao carregar firmware"_s);
    // Boards 0 and 2 still finish, so board 1's failure did not stop their streams.
    for (const int i : {0, 2}) {
        QCOMPARE(results.value(lab(i)).value(u"status").toInt(), 0);
        QCOMPARE(results.value(lab(i)).value(u"outcome").toString(),
                 u"Carregamento de firmware completo"_s);
    }
    // Board 1 also logs an fw-end, so three are awaited; its complete field must be false.
    const auto ends = streamEnds(sim, 3);
    verifyWhole(ends.value(lab(0)));
    verifyWhole(ends.value(lab(2)));
    QVERIFY(!ends.value(lab(1)).value(u"complete").toBool());
}

void TestVorlaneFirmwareLab::stoppedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("arguments"); // after "firmware"; FILE is the firmware
    // status is the expected exit status, message is text standard error must contain, and
    // searches tells whether any FIND should reach the simulator.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("searches");
    QTest::newRow("board that does not answer the echo")
        << QStringList{u"FILE"_s, macOf(1)} << 4
        << u"O destino: 10.77.9.9 não pode ser alcançado."_s << true;
    // A missing file is caught before any search.
    QTest::newRow("missing file") << QStringList{m_dir.filePath(u"none.bin"_s), macOf(0)} << 2
                                  << u"Não existe "_s << false;
    // --direct with two boards is refused on the arguments alone, also before any search.
    QTest::newRow("direct link for two boards")
        << QStringList{u"FILE"_s, macOf(0), macOf(2), u"--direct"_s, lab(0)} << 2
        << u"--direct vale para um só Vorlane"_s << false;
    // One known MAC beside an address no board answers as: the known board gets no firmware
    // either.
    QTest::newRow("one unknown board among known ones")
        << QStringList{u"FILE"_s, macOf(0), u"10.77.8.8"_s} << 3
        << u"Nenhum Vorlane respondeu como 10.77.8.8."_s << true;
}

void TestVorlaneFirmwareLab::stoppedBeforeAnythingIsSent()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, searches);
    BoardSimProcess sim;
    // Board 1 reports an address that nothing answers.
    QVERIFY2(sim.start({u"--lab-boards"_s, u"3"_s, u"--board"_s, lab(1) + u",ip=10.77.9.9"_s}),
             qPrintable(sim.errorString()));
    // Each FILE placeholder becomes the firmware written by initTestCase.
    arguments.replaceInStrings(u"FILE"_s, m_file);
    const VorlaneRun run = runVorlane(QStringList{u"firmware"_s} + arguments, 60000);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Gives late datagrams time to reach the simulator's log before it is read.
    QTest::qWait(200);
    const auto received = sim.linesWhere(BoardSimProcess::match(u"recv"_s));
    for (const SimLine &line : received)
        QCOMPARE(line.value(u"tag").toString(), u"FIND"_s);
    // Rows that search must show at least one FIND; rows refused on the arguments show none.
    QCOMPARE(received.isEmpty(), !searches);
    QVERIFY(sim.linesWhere(BoardSimProcess::match(u"fw-accept"_s)).isEmpty());
}

void TestVorlaneFirmwareLab::boardsSharingAnIp()
{
    // Twelve boards, each on its own lab address, all reporting board 0's address.
    constexpr int Count = 12;
    BoardSimProcess sim;
    // --defaults gives every board ip=lab(0), so all twelve report the same address.
    QVERIFY2(
        sim.start({u"--lab-boards"_s, QString::number(Count), u"--defaults"_s, u"ip="_s + lab(0)}),
        qPrintable(sim.errorString()));
    // Each board is told of the 11 others, Count - 1, that report its address.
    const QString line =
        u"Endereço IP repetido: outros %1 Vorlanes informam o mesmo endereço."_s.arg(Count - 1);
    // The lab's board addresses are this computer's own.
    const QString local = u"Endereço IP igual ao deste computador."_s;

    // search: one warning line per board, in the text and in --json.
    const VorlaneRun json = runVorlane({u"search"_s, u"--json"_s});
    QVERIFY2(json.status == 0, qPrintable(json.describe()));
    const QJsonArray boards = json.json().value(u"boards").toArray();
    QCOMPARE(boards.size(), Count);
    for (const auto &board : boards)
        QCOMPARE(board.toObject().value(u"warnings").toArray(), (QJsonArray{line, local}));
    const VorlaneRun text = runVorlane({u"search"_s});
    QVERIFY2(text.status == 0, qPrintable(text.describe()));
    QCOMPARE(text.out.count(u"  Aviso: "_s + line + u"\n"_s), Count);
    // One line more than three per board: 37 lines for twelve boards.
    QCOMPARE(text.out.count(QLatin1Char('\n')), 1 + 3 * Count);

    // firmware refuses a board whose IP others report too, before anything is sent to any
    // board (board 1 alone would be fine), even when the board is named by its MAC.
    const qsizetype mark = sim.lines().size();
    // Only log lines past mark, those this run caused, are checked. Board 5 is named by MAC, yet
    // its shared address refuses it with all twelve counted.
    const VorlaneRun run = runVorlane({u"firmware"_s, m_file, macOf(5)}, 60000);
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(u"IP %1 informado por %2 Vorlanes"_s.arg(lab(0)).arg(Count)),
             qPrintable(run.err));
    QTest::qWait(200);
    // Searches may arrive, but no other request and no connection of either kind.
    for (const SimLine &received : sim.lines().sliced(mark)) {
        if (received.value(u"event").toString() == u"recv"_s)
            QCOMPARE(received.value(u"tag").toString(), u"FIND"_s);
        QVERIFY(received.value(u"event").toString() != u"accept"_s);
        QVERIFY(received.value(u"event").toString() != u"fw-accept"_s);
    }
}

void TestVorlaneFirmwareLab::reachableAmongUnreachable()
{
    // Board 0 answers the echo; boards 1 to 5 report addresses that nothing answers, so each
    // of their echoes waits for its whole time-out.
    QStringList arguments{u"--lab-boards"_s, u"6"_s};
    QStringList boards{macOf(0)};
    for (int i = 1; i <= 5; ++i) {
        // Board i sits at lab(i) but reports 10.77.9.i, so vorlane's echo to it finds nobody.
        arguments << u"--board"_s << lab(i) + u",ip=10.77.9.%1"_s.arg(i);
        boards << macOf(i);
    }
    BoardSimProcess sim;
    QVERIFY2(sim.start(arguments), qPrintable(sim.errorString()));
    const VorlaneRun run =
        runVorlane(QStringList{u"firmware"_s, m_file, u"--json"_s} + boards, 60000);
    // The run's status is 4 although board 0 succeeded.
    QCOMPARE(run.status, 4);
    const QJsonArray results = run.json().value(u"boards").toArray();
    QCOMPARE(results.size(), 6);
    for (const auto &result : results) {
        const QJsonObject board = result.toObject();
        const bool reachable = board.value(u"MAC").toString() == macOf(0);
        QVERIFY2(board.value(u"status").toInt() == (reachable ? 0 : 4), qPrintable(run.describe()));
    }
    // Board 0's stream still runs whole: each unreachable board stops only itself.
    const auto ends = streamEnds(sim, 1);
    QCOMPARE(ends.size(), 1);
    verifyWhole(ends.value(lab(0)));
}

QTEST_GUILESS_MAIN(TestVorlaneFirmwareLab)
#include "tst_vorlane_firmware_lab.moc"
