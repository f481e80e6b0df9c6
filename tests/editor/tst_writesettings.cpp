/*
 * Drives the editor's write command against a board simulator process. It checks the SETT bytes
 * the simulator logs, the operation state when the status window finishes, and what the session
 * and the discovery collection hold afterwards. Each test starts the simulator with its own
 * options, lists boards by a broadcast search or through the fixture, edits controls, then calls
 * write(). A log position taken just before each write limits the waits to lines logged after it.
 * The link is built from the fixture's session, and cleanup resets it before the fixture.
 */
#include "BoardSimProcess.h"
#include "EditorFixture.h"
#include "LabGuard.h"
#include "discovery/BoardSearch.h"
#include "protocol/ConfigLink.h"
#include "protocol/Messages.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

using namespace vorlane;
using namespace vorlane::test;
using F = BoardConfig::Field;

namespace {

// A request that reached a board, other than the search that the test made first: that FIND
// may be logged after the search has collected its reply, on a loaded machine.
bool requestOtherThanSearch(const vorlane::test::SimLine &line)
{
    // Only received requests count, so a logged FIND is ignored while a SETT or any other tag
    // counts.
    return line.value(u"event").toString() == u"recv" && line.value(u"tag").toString() != u"FIND";
}

// Addresses of the simulator's first and second lab boards; writesByDirectLink checks that the
// second listed row shows SecondBoard in txtIP.
const QString FirstBoard = QStringLiteral("10.77.0.11");
const QString SecondBoard = QStringLiteral("10.77.0.12");

// Runs events until done() holds or timeoutMs has passed.
void runEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    // The deadline starts counting here. On timeout the loop simply returns, so callers check the
    // condition themselves, as searchBoards does with QCOMPARE.
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    // Each 5 ms tick tests done() first, so a condition that already holds ends the loop even when
    // the deadline has also passed.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(5);
    loop.exec();
}

SimPredicate settFrom(const QString &board, const QString &transport)
{
    // An empty board matches a SETT from any board, which writesByDirectLink uses to look for any
    // UDP write at all.
    return BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("SETT"), board, transport);
}

} // namespace

// Writes against the board simulator: the bytes on the wire, the confirmation and what the
// session keeps afterwards.
class TestWriteSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void writesEditedRecordByBroadcast();
    void writesByDirectLink();
    void silentBoardLeavesWriting();
    void invalidAddressSendsNothing();
    void stoppedWriteLeavesRecord();
    void nothingWithoutBoard();
    void directRequestThatCannotStart_data();
    void directRequestThatCannotStart();

private:
    // Search by broadcast, as the toolbar would, until count boards are listed.
    void searchBoards(int count);
    void write();

    // Fresh for each test in init, then dropped in cleanup.
    std::unique_ptr<EditorFixture> m_f;
    std::unique_ptr<ConfigLink> m_link;
    BoardSimProcess m_sim;
    // Counts status windows shown during one test, through the statusShown hook set in write();
    // init resets it to 0.
    int m_windows = 0;
    // The operation state when the status window was closed.
    std::int32_t m_stateAtClose = -1;
};

void TestWriteSettings::initTestCase()
{
    // Lab check for the whole class, run once before any test.
    VORLANE_REQUIRE_LAB();
}

void TestWriteSettings::init()
{
    m_f = std::make_unique<EditorFixture>();
    m_link = std::make_unique<ConfigLink>(m_f->session);
    // A link that cannot bind its UDP socket fails the test in init, before any test body runs.
    QVERIFY(m_link->bindUdp());
    // A search reply adds the board to the discovery list, and a write confirmation replaces its
    // stored copy through BoardUpdate. Both use the link as context, so they end when the link is
    // reset.
    connect(m_link.get(), &ConfigLink::searchReply, m_link.get(),
            [this](const BoardConfig &record) { m_f->discovery.BoardAdd(record); });
    connect(m_link.get(), &ConfigLink::writeConfirmation, m_link.get(),
            [this](const BoardConfig &record) { m_f->discovery.BoardUpdate(record); });
    m_windows = 0;
    m_stateAtClose = -1;
}

void TestWriteSettings::cleanup()
{
    // The simulator stops first, then the link, then the fixture whose session the link was built
    // from.
    m_sim.stop();
    m_link.reset();
    m_f.reset();
}

void TestWriteSettings::searchBoards(int count)
{
    RequestRoute broadcast;
    // The callback runs events until count boards are listed or 3 s pass. It then sets the state
    // to Idle itself, which the tests expect before their own write.
    SearchBoards(m_f->session, m_f->discovery, *m_link, broadcast, [&] {
        runEventsUntil([&] { return m_f->discovery.collection().count() >= count; }, 3000);
        m_f->session.operationState = OperationState::Idle;
    });
    // An exact comparison, so a search that lists more boards than asked for also fails.
    QCOMPARE(m_f->discovery.collection().count(), count);
}

void TestWriteSettings::write()
{
    // The status words the outcome after 1000 ms; Close follows, which sets the state to Idle.
    m_f->services.statusShown = [this](OperationStatus &status) {
        ++m_windows;
        connect(&status, &OperationStatus::finishedChanged, &status, [this](bool finished) {
            if (finished)
                m_stateAtClose = int(m_f->session.operationState.value());
        });
    };
    m_f->write(*m_link);
}

void TestWriteSettings::writesEditedRecordByBroadcast()
{
    // Two lab boards, the first marked connect=1, which the editor shows as "Conectado".
    QVERIFY2(m_sim.start({QStringLiteral("--lab-boards"), QStringLiteral("2"),
                          QStringLiteral("--board"), FirstBoard + QStringLiteral(",connect=1")}),
             qPrintable(m_sim.errorString()));
    searchBoards(2);
    EditorFixture &f = *m_f;
    const QString key = f.session.selectedBoardKey;
    const BoardConfig stored = *f.discovery.collection().value(key);
    QCOMPARE(f.controls.txtConnect->text(), QStringLiteral("Conectado"));

    // Edits on each tab and on the window.
    f.controls.chkDebug->setChecked(true);
    f.box("txtPort")->setText(QStringLiteral("4100"));
    f.box("txtGW")->setText(QStringLiteral("10.77.0.254"));
    f.option("optClientMode_0")->setChecked(true);
    f.check("chkUDPMode")->setChecked(true);
    f.editor->switchToTab(2);
    f.list("cboSpeed")->setCurrentIndex(7);    // 115200
    f.list("cboDataBits")->setCurrentIndex(0); // 7
    f.list("cboParity")->setCurrentIndex(1);   // Par
    f.list("cboStopBits")->setCurrentIndex(1); // 2
    f.list("cboFlow")->setCurrentIndex(2);     // CTS/RTS
    f.editor->switchToTab(3);
    f.box("txtITime")->setText(QStringLiteral("120"));
    f.box("txtDSize")->setText(QStringLiteral("1024"));
    f.box("txtDChar")->setText(QStringLiteral("0a"));
    f.check("chkTCPPass")->setChecked(true);
    f.box("txtTCPPass")->setText(QStringLiteral("pw"));
    f.check("CheckSCfg")->setChecked(true);
    f.box("TextSCfg_0")->setText(QStringLiteral("01"));
    f.box("TextSCfg_1")->setText(QStringLiteral("a2"));
    f.box("TextSCfg_2")->setText(QStringLiteral("FF"));

    // Each edit above has its field here. DebugOff becomes 0 because chkDebug is checked. Connect
    // is cleared though no control for it was touched, which the later showBoard confirms with
    // "Não Conectado".
    BoardConfig expected = stored;
    expected.setByte(F::DebugOff, 0);
    expected.setU16(F::Port, 4100);
    expected.setAddress(F::GW, {10, 77, 0, 254});
    expected.setByte(F::ClientMode, 0);
    expected.setByte(F::UDPMode, 1);
    expected.setByte(F::Connect, 0);
    expected.setByte(F::Speed, 255);
    expected.setByte(F::DataBits, 7);
    expected.setByte(F::Parity, 2);
    expected.setByte(F::StopBits, 2);
    expected.setByte(F::Flow, 2);
    expected.setU16(F::ITime, 120);
    expected.setU16(F::DSize, 1024);
    expected.setByte(F::DChar, 0x0A);
    expected.setByte(F::TCPPassEnable, 1);
    // TCPPass is an 8-byte text field holding "pw".
    expected.setTextBytes(F::TCPPass, 8, "pw");
    expected.setByte(F::SCfgEnable, 1);
    expected.setByte(F::SCfgCode, 0x01);
    expected.setByte(F::SCfgCode + 1, 0xA2);
    expected.setByte(F::SCfgCode + 2, 0xFF);
    // Guards against edits that change nothing, which would let the byte comparison pass
    // trivially.
    QVERIFY(expected != stored);

    // Lines logged before this index belong to the search and are skipped by the waits below.
    const qsizetype from = m_sim.lines().size();
    write();
    QVERIFY(m_f->services.infos.isEmpty());
    QCOMPARE(m_windows, 1);
    const auto sent = m_sim.waitForLog(settFrom(FirstBoard, QStringLiteral("udp")), 3000, from);
    QVERIFY(sent);
    const QByteArray message = BoardSimProcess::bytes(*sent);
    // The record sits 4 bytes into the message, so fields are compared at their offset plus 4. MAC
    // and Version must come from the stored record, not from any control.
    QCOMPARE(message.size(), 163);
    QCOMPARE(message.toHex(' '), settRequest(expected).toHex(' '));
    QCOMPARE(message.mid(F::MAC + 4, 6), stored.toBytes().mid(F::MAC, 6));
    QCOMPARE(message.mid(F::Version + 4, 2), stored.toBytes().mid(F::Version, 2));
    // The simulated board logs "adopt" when it takes the written record.
    QVERIFY(m_sim.waitForLog(BoardSimProcess::match(QStringLiteral("adopt"), {}, FirstBoard), 3000,
                             from));

    // Confirmed within the window's interval; the written record is the board's copy now.
    QCOMPARE(m_stateAtClose, std::int32_t(OperationState::WriteDone));
    QCOMPARE(f.session.currentRecord, expected);
    QCOMPARE(*f.discovery.collection().value(key), expected);
    // A broadcast write leaves no direct connection open.
    QVERIFY(!m_link->isDirectOpen());

    // Showing the board again shows the record as written.
    f.editor->showBoard(f.session, f.discovery, key);
    QCOMPARE(f.controls.txtConnect->text(), QStringLiteral("Não Conectado"));
    QCOMPARE(f.box("txtPort")->text(), QStringLiteral("4100"));
}

void TestWriteSettings::writesByDirectLink()
{
    QVERIFY2(m_sim.start({QStringLiteral("--lab-boards"), QStringLiteral("2")}),
             qPrintable(m_sim.errorString()));
    searchBoards(2);
    EditorFixture &f = *m_f;
    // Selects the second listed board, so the write must reach SecondBoard rather than the first.
    const QString key = f.rows.keys.at(1);
    f.editor->showBoard(f.session, f.discovery, key);
    QCOMPARE(f.box("txtIP")->text(), SecondBoard);
    const BoardConfig stored = *f.discovery.collection().value(key);

    f.box("txtServerPort")->setText(QStringLiteral("7000"));
    f.check("chkDirect")->setChecked(true);
    f.controls.txtDirectIP->setText(SecondBoard);
    BoardConfig expected = stored;
    expected.setU16(F::ServerPort, 7000);

    const qsizetype from = m_sim.lines().size();
    write();
    QVERIFY(m_f->services.infos.isEmpty());
    const auto sent = m_sim.waitForLog(settFrom(SecondBoard, QStringLiteral("tcp")), 3000, from);
    QVERIFY(sent);
    QCOMPARE(BoardSimProcess::bytes(*sent).toHex(' '), settRequest(expected).toHex(' '));
    // Searches every logged line, not only those after `from`. No SETT may have gone over UDP once
    // the direct link is chosen.
    QVERIFY(m_sim
                .linesWhere(
                    [&](const SimLine &line) { return settFrom({}, QStringLiteral("udp"))(line); })
                .isEmpty());
    QCOMPARE(m_stateAtClose, std::int32_t(OperationState::WriteDone));
    QCOMPARE(*f.discovery.collection().value(key), expected);
    QVERIFY(!m_link->isDirectOpen());
}

void TestWriteSettings::silentBoardLeavesWriting()
{
    // One board with the given MAC that never answers, so no confirmation can arrive.
    QVERIFY2(m_sim.start({QStringLiteral("--board"),
                          FirstBoard + QStringLiteral(",mac=02:1A:0B:C4:00:01,fault=silent")}),
             qPrintable(m_sim.errorString()));
    EditorFixture &f = *m_f;
    const BoardConfig stored = boardRecord(2, 1, 0x01);
    // Lists the record without a search, so the simulator sees no FIND.
    f.listBoards({stored});
    f.box("txtITime")->setText(QStringLiteral("5"));

    const qsizetype from = m_sim.lines().size();
    write();
    QVERIFY(m_sim.waitForLog(settFrom(FirstBoard, QStringLiteral("udp")), 3000, from));
    QCOMPARE(m_windows, 1);
    // Without a confirmation the window closes while the state is still Writing.
    QCOMPARE(m_stateAtClose, std::int32_t(OperationState::Writing));
    // Unconfirmed: the board's copy is still the stored one; the current record was written.
    QCOMPARE(*f.discovery.collection().value(stored.macText()), stored);
    QCOMPARE(f.session.currentRecord.u16(F::ITime), 5);
}

void TestWriteSettings::invalidAddressSendsNothing()
{
    QVERIFY2(m_sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")}),
             qPrintable(m_sim.errorString()));
    searchBoards(1);
    EditorFixture &f = *m_f;
    const BoardConfig before = f.session.currentRecord;
    // Three parts is not a valid address, so both the broadcast and the direct pass must refuse
    // before sending.
    f.box("txtIP")->setText(QStringLiteral("192.168.1"));

    // The same invalid txtIP is refused both by broadcast and with a valid direct address.
    for (const bool direct : {false, true}) {
        f.check("chkDirect")->setChecked(direct);
        f.controls.txtDirectIP->setText(FirstBoard);
        m_f->services.infos.clear();
        const qsizetype from = m_sim.lines().size();
        write();
        QCOMPARE(m_f->services.infos, QStringList{QStringLiteral("Endereço IP Inválido.")});
        QCOMPARE(m_windows, 0);
        QCOMPARE(f.session.operationState.value(), OperationState::Idle);
        QCOMPARE(f.session.currentRecord, before);
        // Waits 300 ms for a request. The accept check below needs no wait of its own because that
        // time has already passed.
        QVERIFY(!m_sim.waitForLog(requestOtherThanSearch, 300, from));
        QVERIFY(!m_sim.waitForLog(BoardSimProcess::match(QStringLiteral("accept")), 0, from));
    }
}

void TestWriteSettings::stoppedWriteLeavesRecord()
{
    QVERIFY2(m_sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")}),
             qPrintable(m_sim.errorString()));
    searchBoards(1);
    EditorFixture &f = *m_f;
    const BoardConfig before = f.session.currentRecord;

    // Fields before the failing one were read; none of them may reach the record.
    f.controls.chkDebug->setChecked(!f.controls.chkDebug->isChecked());
    f.option("Option2")->setChecked(true);
    f.box("txtIP")->setText(QStringLiteral("10.77.9.9"));
    f.box("txtPort")->setText(QStringLiteral("1"));
    // 32768 is refused and 32767 is accepted further down, so the limit lies between them.
    f.box("txtDSize")->setText(QStringLiteral("32768"));
    const qsizetype from = m_sim.lines().size();
    write();
    QCOMPARE(m_f->services.infos, QStringList{QStringLiteral("Valor do Parâmetro Inválido.")});
    QCOMPARE(f.session.currentRecord, before);
    QCOMPARE(f.session.operationState.value(), OperationState::Idle);
    // The refused write sends nothing, so the corrected write below is the only SETT.
    QVERIFY(!m_sim.waitForLog(requestOtherThanSearch, 300, from));

    // Put right, the same edits go out whole.
    f.box("txtDSize")->setText(QStringLiteral("32767"));
    write();
    QCOMPARE(m_stateAtClose, std::int32_t(OperationState::WriteDone));
    QCOMPARE(f.session.currentRecord.u16(F::Port), 1);
    QCOMPARE(f.session.currentRecord.u16(F::DSize), 32767);
    QCOMPARE(f.session.currentRecord.addressText(F::IP), QStringLiteral("10.77.9.9"));
    // Checking Option2 gives IPMethod 1 in the written record.
    QCOMPARE(f.session.currentRecord.byte(F::IPMethod), 1);
}

void TestWriteSettings::nothingWithoutBoard()
{
    QVERIFY2(m_sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")}),
             qPrintable(m_sim.errorString()));
    EditorFixture &f = *m_f;
    // A search that found nothing leaves no board selected.
    f.listBoards({});
    QVERIFY(!f.session.boardSelected);
    const qsizetype from = m_sim.lines().size();
    write();
    QVERIFY(m_f->services.infos.isEmpty());
    QCOMPARE(m_windows, 0);
    QCOMPARE(f.session.operationState.value(), OperationState::Idle);
    QVERIFY(!m_sim.waitForLog(requestOtherThanSearch, 300, from));
}

void TestWriteSettings::directRequestThatCannotStart_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("three parts") << QStringLiteral("10.77.0") << false;
    QTest::newRow("part above 255") << QStringLiteral("10.77.0.256") << false;
    QTest::newRow("five parts") << QStringLiteral("10.77.0.11.1") << false;
    // Well formed, but no board there: the status window words the missing confirmation.
    QTest::newRow("nobody there") << QStringLiteral("10.77.0.13") << true;
}

void TestWriteSettings::directRequestThatCannotStart()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    QVERIFY2(m_sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")}),
             qPrintable(m_sim.errorString()));
    searchBoards(1);
    EditorFixture &f = *m_f;
    f.check("chkDirect")->setChecked(true);
    f.controls.txtDirectIP->setText(address);
    const qsizetype from = m_sim.lines().size();

    write();

    QCOMPARE(m_windows, opens ? 1 : 0);
    QCOMPARE(m_f->services.infos,
             opens ? QStringList{} : QStringList{QStringLiteral("Valor do Parâmetro Inválido.")});
    // A malformed direct address leaves the state at Writing without a window. The row with no
    // board ends at Idle after Close.
    QCOMPARE(f.session.operationState.value(),
             opens ? OperationState::Idle : OperationState::Writing);
    if (opens)
        QCOMPARE(m_stateAtClose, std::int32_t(OperationState::Writing));
    // No direct connection stays open in any row.
    QVERIFY(!m_link->isDirectOpen());
    QVERIFY(!m_sim.waitForLog(requestOtherThanSearch, 200, from));
}

// QTEST_MAIN with a full application, because the fixture builds widgets.
QTEST_MAIN(TestWriteSettings)
#include "tst_writesettings.moc"
