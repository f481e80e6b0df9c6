/*
 * Drives MainWindow through its toolbar commands, board list and editor, with FakeServices
 * recording information texts, echoes and file choices while status windows stay real. Lab tests
 * start a board simulator process and read its log lines to check what reached each board, over
 * which transport and when. init builds a fresh window and fresh fakes for every test, and cleanup
 * destroys the window first, then the fakes it was given. runCommand dispatches a key and lets a
 * StatusWindowCloser close the command's status window, returning the outcome text it showed.
 */
#include "BoardSimProcess.h"
#include "FakeServices.h"
#include "LabGuard.h"
#include "StatusWindowCloser.h"
#include "app/MainWindow.h"
#include "app/VersionText.h"
#include "editor/RecordDisplay.h"
#include "editor/SettingsEditor.h"
#include "protocol/Messages.h"
#include "status/OperationStatus.h"
#include "status/StatusWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUdpSocket>
#include <memory>

using namespace vorlane;
using vorlane::test::BoardSimProcess;
using vorlane::test::FakeServices;
using vorlane::test::SimPredicate;
using vorlane::test::StatusWindowCloser;

namespace {

// Collects the first-column text of every top-level row in list order. The result is empty for an
// empty list.
QStringList rowTexts(const QTreeWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts << list.topLevelItem(i)->text(0);
    return texts;
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startUpState();
    void toolbarButtons();
    void dispatchComparesKeysExactly_data();
    void dispatchComparesKeysExactly();
    void closeBoxEndsTheProgram();
    void pingWindowKeepsItsContentsWhenHidden();
    void writeNeedsASelectedBoard();
    void unboundPortIsReportedOnce();
    void replyFailureGoesToTheServices();

    void searchListsBoardsInAnswerOrder();
    void searchWithoutBoards();
    void replyAfterTheOutcomeIsStillListed();
    void replyAfterCloseIsDiscarded();
    void directSearchByAddress();
    void writeThroughTheWindow();
    void lateConfirmationStoresTheRecordButKeepsTheOutcome();
    void firmwareUploadThroughTheWindow();
    void keysTakeTheCurrentRowIntoTheEditor();
    void failedDisplayFocusesTheControl();
    void directFirmwareRequestLeavesBeforeThePause();
    void boxOpenedDuringTheDirectWaitHoldsTheStatusWindow();

private:
    // Runs a toolbar command whose status window is closed, once it shows its outcome and
    // closeWhen() holds, by its Close button. Returns the outcome text on show at that moment.
    QString runCommand(const QString &key, std::function<bool()> closeWhen = {});
    template <typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    // Starts the simulator with one board on the lab's first address (with extra board
    // options) and loads the window; the board's address, or nothing when the simulator
    // did not start.
    QString startOneBoard(BoardSimProcess &sim, const QString &options = {});
    void clickRow(int index);
    int rowOf(const QString &key) const;
    // A firmware file of `size` bytes for the next file choice.
    void chooseFirmware(QTemporaryFile &file, int size);

    // Both are rebuilt in init for each test. The window works through the services these fakes
    // hand it.
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<MainWindow> m_window;
    int m_exits = 0;
};

void MainWindowTest::init()
{
    m_exits = 0;
    m_window = std::make_unique<MainWindow>();
    // The handler is called in place of ending the process, so a test counts exits in m_exits and
    // keeps running.
    m_window->setExitHandler([this] { ++m_exits; });
    // Informations, echo and file choice from the fakes; the status in the real window.
    m_services = std::make_unique<FakeServices>();
    // The fakes open status windows through the window's own services, so the closers deal with
    // real status windows.
    m_services->statusWindows = &m_window->windowServices();
    m_window->setServices(m_services->services());
    m_window->setReplyFailureHandler(
        [services = m_services.get()](const QString &d) { services->showReplyFailure(d); });
}

void MainWindowTest::cleanup()
{
    m_window.reset();
    m_services.reset();
}

// The closer is built before dispatch, so it is already watching when the command's status window
// appears. The outcome is read once dispatch has returned.
QString MainWindowTest::runCommand(const QString &key, std::function<bool()> closeWhen)
{
    const StatusWindowCloser closer(std::move(closeWhen));
    m_window->dispatch(key);
    return closer.outcome();
}

// Options go after the address, separated by a comma, as in "<ip>,delay=1500". An empty result
// means the simulator did not start, and callers check for it with QVERIFY.
QString MainWindowTest::startOneBoard(BoardSimProcess &sim, const QString &options)
{
    const QString ip = BoardSimProcess::labBoardIps().first();
    const QString board = options.isEmpty() ? ip : ip + QLatin1Char(',') + options;
    if (!sim.start({QStringLiteral("--board"), board})) {
        qWarning("simulator: %s", qPrintable(sim.errorString()));
        return {};
    }
    m_window->load({.showSplash = false});
    return ip;
}

// Presses and releases the mouse at the centre of the row's rectangle on the viewport, as a user
// click would. The row at index must exist.
void MainWindowTest::clickRow(int index)
{
    auto *list = child<QTreeWidget>("ListBoards");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(index)).center());
}

int MainWindowTest::rowOf(const QString &key) const
{
    // Gives -1 when no row has that text.
    return static_cast<int>(rowTexts(*child<QTreeWidget>("ListBoards")).indexOf(key));
}

// A failed check here returns only from this helper, not from the calling test. The file must stay
// open until the command has read it, so the caller owns it.
void MainWindowTest::chooseFirmware(QTemporaryFile &file, int size)
{
    QVERIFY(file.open());
    QCOMPARE(file.write(QByteArray(size, '\x5A')), qint64{size});
    QVERIFY(file.flush());
    m_services->fileAnswers.push_back(file.fileName());
}

void MainWindowTest::startUpState()
{
    VORLANE_REQUIRE_LAB();
    m_window->load({.showSplash = false});
    QCOMPARE(m_window->windowTitle(), mainWindowCaption());
    QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("Vorlane Configuration Tool ver ")));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(m_window->size(), QSize(582, 482));
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());

    auto *list = child<QTreeWidget>("ListBoards");
    QCOMPARE(list->columnCount(), 1);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Board list"));
    // The single column is 20 pixels narrower than the list.
    QCOMPARE(list->columnWidth(0), list->width() - 20);
    QCOMPARE(list->topLevelItemCount(), 0);

    // load binds UDP port 5001; unboundPortIsReportedOnce covers the case where the bind fails.
    QVERIFY(m_window->link().isUdpBound());
    QCOMPARE(m_window->link().udpSocket().localPort(), quint16(5001));
    QCOMPARE(m_window->session().operationState.value(), OperationState::Idle);
    QVERIFY(!m_window->session().boardSelected);
    QCOMPARE(m_window->session().nextRowIndex, std::int16_t(0));

    auto *tabs = child<QTabBar>("TabStrip1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Rede"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Serial"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Opções"));
    QCOMPARE(tabs->tabToolTip(2), QStringLiteral("Outras Configurações"));
    QCOMPARE(tabs->currentIndex(), 0);
    // The editor counts tabs from 1 while the tab bar counts from 0, so bar index 0 shows frame 1.
    QCOMPARE(m_window->editor().tabIndex(), 1);
    QVERIFY(m_window->editor().frameTab(1)->isVisibleTo(m_window.get()));
    QVERIFY(!m_window->editor().frameTab(2)->isVisibleTo(m_window.get()));
    QVERIFY(!m_window->editor().frameTab(3)->isVisibleTo(m_window.get()));
    QCOMPARE(m_window->editor().frameTab(1)->pos(), QPoint(200, 64));

    QVERIFY(!child<QLineEdit>("txtDirectIP")->isEnabled());
    QVERIFY(!child<QCheckBox>("chkDirect")->isChecked());
    QVERIFY(m_services->infos.isEmpty());

    // Switching tabs shows one frame at a time.
    tabs->setCurrentIndex(2);
    // Bar index 2 maps to editor tab 3, whose frame alone is visible.
    QCOMPARE(m_window->editor().tabIndex(), 3);
    QVERIFY(m_window->editor().frameTab(3)->isVisibleTo(m_window.get()));
    QVERIFY(!m_window->editor().frameTab(1)->isVisibleTo(m_window.get()));
}

void MainWindowTest::toolbarButtons()
{
    const QList<QAction *> actions = child<QToolBar>("Toolbar1")->actions();
    // Eight actions, two of them separators. In the table below, a row with a null key marks a
    // separator.
    QCOMPARE(actions.size(), 8);
    struct Expected
    {
        const char *caption;
        const char *key;
        const char *tooltip;
    };
    const Expected expected[] = {
        {"Procurar", "SearchBoard", "Procurar Vorlane"},
        {"Gravar", "SettingBoard", "Gravar configurações no Vorlane"},
        {"Firmware", "Upload", "Atualização de Firmware"},
        {nullptr, nullptr, nullptr},
        {"Ping", "ping", "Comando de Ping"},
        {"Firewall", "firewall", "Configurações de Firewall do Windows"},
        {nullptr, nullptr, nullptr},
        {"Sair", "Exit", "Sair do programa"},
    };
    for (int i = 0; i < 8; ++i) {
        const QAction *action = actions.at(i);
        if (!expected[i].key) {
            QVERIFY(action->isSeparator());
            continue;
        }
        QCOMPARE(action->text(), QString::fromUtf8(expected[i].caption));
        QCOMPARE(action->objectName(), QString::fromUtf8(expected[i].key));
        QCOMPARE(action->toolTip(), QString::fromUtf8(expected[i].tooltip));
        QVERIFY(!action->icon().isNull());
    }
}

// Only the exact, case-sensitive key "Exit" calls the exit handler. Other spellings and unknown or
// empty keys do nothing: no exit, no box and no information text.
void MainWindowTest::dispatchComparesKeysExactly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("exits");
    QTest::newRow("Exit") << QStringLiteral("Exit") << 1;
    QTest::newRow("exit") << QStringLiteral("exit") << 0;
    QTest::newRow("EXIT") << QStringLiteral("EXIT") << 0;
    QTest::newRow("Ping") << QStringLiteral("Ping") << 0;
    QTest::newRow("Firewall") << QStringLiteral("Firewall") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void MainWindowTest::dispatchComparesKeysExactly()
{
    QFETCH(QString, key);
    QFETCH(int, exits);
    bool modalOpened = false;
    // If dispatch opens a modal loop, this timer fires inside it, hides the modal so dispatch can
    // return, and records that one opened.
    QTimer::singleShot(200, m_window.get(), [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modalOpened = true;
            modal->hide();
        }
    });
    m_window->dispatch(key);
    // Leaves time for the 200 ms timer to fire even when dispatch returned at once.
    QTest::qWait(300);
    QCOMPARE(m_exits, exits);
    QVERIFY(!modalOpened);
    QVERIFY(m_services->infos.isEmpty());
}

void MainWindowTest::closeBoxEndsTheProgram()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Closing through the window's close handling calls the exit handler once.
    m_window->close();
    QCOMPARE(m_exits, 1);
}

void MainWindowTest::pingWindowKeepsItsContentsWhenHidden()
{
    QString firstTitle;
    // The ping window is modal, so this timer runs inside its loop. It types an address and closes
    // the window only when the active modal is frmPing; otherwise firstTitle stays empty and the
    // check below fails.
    QTimer::singleShot(100, m_window.get(), [&] {
        QWidget *ping = QApplication::activeModalWidget();
        if (!ping || ping->objectName() != QLatin1String("frmPing"))
            return;
        firstTitle = ping->windowTitle();
        ping->findChild<QLineEdit *>(QStringLiteral("txtIpAddr"))
            ->setText(QStringLiteral("1.2.3.4"));
        ping->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    });
    m_window->dispatch(QStringLiteral("ping"));
    QCOMPARE(firstTitle, QStringLiteral("PING"));

    QString kept;
    // The second opening must show the address typed during the first, so the window keeps its
    // contents while hidden.
    QTimer::singleShot(100, m_window.get(), [&] {
        QWidget *ping = QApplication::activeModalWidget();
        if (!ping)
            return;
        kept = ping->findChild<QLineEdit *>(QStringLiteral("txtIpAddr"))->text();
        ping->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    });
    m_window->dispatch(QStringLiteral("ping"));
    QCOMPARE(kept, QStringLiteral("1.2.3.4"));
}

void MainWindowTest::writeNeedsASelectedBoard()
{
    VORLANE_REQUIRE_LAB();
    m_window->load({.showSplash = false});
    // No board is selected after load, so the write stops before any service event or change of
    // operation state.
    m_window->dispatch(QStringLiteral("SettingBoard"));
    QCOMPARE(m_services->events, QStringList{});
    QCOMPARE(m_window->session().operationState.value(), OperationState::Idle);
}

void MainWindowTest::unboundPortIsReportedOnce()
{
    VORLANE_REQUIRE_LAB();
    // Holding port 5001 on IPv4 here makes the window's own bind fail during load.
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 5001));
    m_window->load({.showSplash = false});
    QVERIFY(!m_window->link().isUdpBound());
    QCOMPARE(m_services->infos.size(), 1);
    QVERIFY(m_services->infos.first().contains(QStringLiteral("5001")));
    // The tool keeps running: the rest of the start-up has happened.
    QCOMPARE(m_window->editor().tabIndex(), 1);
    QCOMPARE(child<QTreeWidget>("ListBoards")->headerItem()->text(0), QStringLiteral("Board list"));
}

void MainWindowTest::replyFailureGoesToTheServices()
{
    const QString description = QStringLiteral("Operation on socket is not supported");
    // Emitting the link's signal directly checks the handler set in init: the description reaches
    // the fakes' reply failures, with no information text and no box.
    Q_EMIT m_window->link().messageFailed(description);
    QCOMPARE(m_services->replyFailures, QStringList{description});
    QVERIFY(m_services->infos.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void MainWindowTest::searchListsBoardsInAnswerOrder()
{
    VORLANE_REQUIRE_LAB();
    const QStringList ips = BoardSimProcess::labBoardIps();
    QCOMPARE(ips.size(), 3);
    BoardSimProcess sim;
    // Delays fix the order of the answers: second board, third, then first.
    QVERIFY2(sim.start({QStringLiteral("--board"), ips[0] + QStringLiteral(",delay=160"),
                        QStringLiteral("--board"), ips[1], QStringLiteral("--board"),
                        ips[2] + QStringLiteral(",delay=80")}),
             qPrintable(sim.errorString()));
    m_window->load({.showSplash = false});

    const QString outcome = runCommand(QStringLiteral("SearchBoard"));
    QCOMPARE(outcome, QStringLiteral("Procura completa"));
    auto *list = child<QTreeWidget>("ListBoards");
    QCOMPARE(rowTexts(*list),
             (QStringList{BoardSimProcess::defaultMac(ips[1]), BoardSimProcess::defaultMac(ips[2]),
                          BoardSimProcess::defaultMac(ips[0])}));
    // After the search the first row is current and selected without any click.
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    QVERIFY(list->topLevelItem(0)->isSelected());
    // The first board is in the editor.
    QVERIFY(m_window->session().boardSelected);
    QCOMPARE(m_window->session().selectedBoardKey, BoardSimProcess::defaultMac(ips[1]));
    QCOMPARE(m_window->editor().ipBox()->text(), ips[1]);
    QCOMPARE(m_window->session().operationState.value(), OperationState::Idle);
    QVERIFY(m_window->isEnabled());
    // Clicking another row takes that board into the editor.
    clickRow(2);
    QCOMPARE(m_window->session().selectedBoardKey, BoardSimProcess::defaultMac(ips[0]));
    QCOMPARE(m_window->editor().ipBox()->text(), ips[0]);
}

void MainWindowTest::searchWithoutBoards()
{
    VORLANE_REQUIRE_LAB();
    m_window->load({.showSplash = false});
    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura sem resultados"));
    QCOMPARE(child<QTreeWidget>("ListBoards")->topLevelItemCount(), 0);
    // nextRowIndex is 0 after load, yet a search with no answers still leaves it at 1.
    QCOMPARE(m_window->session().nextRowIndex, std::int16_t(1));
    QVERIFY(!m_window->session().boardSelected);
}

void MainWindowTest::replyAfterTheOutcomeIsStillListed()
{
    VORLANE_REQUIRE_LAB();
    BoardSimProcess sim;
    const QString ip = startOneBoard(sim, QStringLiteral("delay=1500"));
    QVERIFY(!ip.isEmpty());
    auto *list = child<QTreeWidget>("ListBoards");
    // The status window is closed only once the late row is listed, so it is still open when the
    // answer comes at 1500 ms.
    const QString outcome = runCommand(QStringLiteral("SearchBoard"),
                                       [list] { return list->topLevelItemCount() == 1; });
    // The outcome was worded at 1000 ms, before the answer; the answer still counts.
    QCOMPARE(outcome, QStringLiteral("Procura sem resultados"));
    QCOMPARE(rowTexts(*list), QStringList{BoardSimProcess::defaultMac(ip)});
}

void MainWindowTest::replyAfterCloseIsDiscarded()
{
    VORLANE_REQUIRE_LAB();
    BoardSimProcess sim;
    const QString ip = startOneBoard(sim, QStringLiteral("delay=1500"));
    QVERIFY(!ip.isEmpty());
    // With no closeWhen, the status window closes as soon as the outcome shows.
    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura sem resultados"));
    // The board answers at 1500 ms, after the user has closed the window at about 1000 ms.
    QVERIFY(sim.waitForLog(BoardSimProcess::match(QStringLiteral("send"), QStringLiteral("IMIN")),
                           3000));
    // Leaves time for the window to handle the answer sent at 1500 ms before checking that it was
    // dropped.
    QTest::qWait(200);
    QCOMPARE(child<QTreeWidget>("ListBoards")->topLevelItemCount(), 0);
    QCOMPARE(m_window->session().nextRowIndex, std::int16_t(1));
}

void MainWindowTest::directSearchByAddress()
{
    VORLANE_REQUIRE_LAB();
    const QStringList ips = BoardSimProcess::labBoardIps();
    BoardSimProcess sim;
    // All three lab boards run; the direct search to the third must reach that board alone, over
    // TCP, and leave the direct link closed.
    QVERIFY2(sim.start({QStringLiteral("--lab-boards"), QStringLiteral("3")}),
             qPrintable(sim.errorString()));
    m_window->load({.showSplash = false});
    child<QCheckBox>("chkDirect")->setChecked(true);
    QVERIFY(child<QLineEdit>("txtDirectIP")->isEnabled());
    child<QLineEdit>("txtDirectIP")->setText(ips[2]);

    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura completa"));
    QCOMPARE(rowTexts(*child<QTreeWidget>("ListBoards")),
             QStringList{BoardSimProcess::defaultMac(ips[2])});
    const auto find = sim.waitForLog(
        BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIND"), ips[2]));
    QVERIFY(find);
    QCOMPARE(find->value(QStringLiteral("transport")).toString(), QStringLiteral("tcp"));
    QVERIFY(!m_window->link().isDirectOpen());
}

void MainWindowTest::writeThroughTheWindow()
{
    VORLANE_REQUIRE_LAB();
    const QString ip = BoardSimProcess::labBoardIps().first();
    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--board"), ip}), qPrintable(sim.errorString()));
    m_window->load({.showSplash = false});
    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura completa"));

    child<QLineEdit>("txtPort")->setText(QStringLiteral("1461"));
    // Counts the log lines so far, so the SETT search below skips the lines from the earlier
    // search.
    const qsizetype from = sim.lines().size();
    QCOMPARE(runCommand(QStringLiteral("SettingBoard")), QStringLiteral("Gravação completa"));
    const auto sett = sim.waitForLog(
        BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("SETT")), 3000, from);
    QVERIFY(sett);
    const QByteArray message = BoardSimProcess::bytes(*sett);
    QCOMPARE(message.size(), MessageSize);
    // The record follows the TagSize bytes of the tag; MessageSize covers both.
    const auto sent = BoardConfig::fromBytes(QByteArrayView(message).sliced(TagSize));
    QVERIFY(sent);
    QCOMPARE(sent->u16(BoardConfig::Field::Port), std::uint16_t(1461));
    // The board's confirmation stored the written record as the board's copy.
    QCOMPARE(m_window->discovery().collection().value(BoardSimProcess::defaultMac(ip)), sent);
    QCOMPARE(m_window->session().operationState.value(), OperationState::Idle);
    QVERIFY(m_services->infos.isEmpty());

    // Taking the row into the editor again shows the record as written.
    child<QLineEdit>("txtPort")->setText(QStringLiteral("9"));
    clickRow(0);
    QCOMPARE(child<QLineEdit>("txtPort")->text(), QStringLiteral("1461"));
}

void MainWindowTest::lateConfirmationStoresTheRecordButKeepsTheOutcome()
{
    VORLANE_REQUIRE_LAB();
    BoardSimProcess sim;
    // Each answer comes 1300 ms late. The search waits for its row, and the write's confirmation
    // arrives after the write's outcome has been worded.
    const QString ip = startOneBoard(sim, QStringLiteral("delay=1300"));
    QVERIFY(!ip.isEmpty());
    auto *list = child<QTreeWidget>("ListBoards");
    runCommand(QStringLiteral("SearchBoard"), [list] { return list->topLevelItemCount() == 1; });
    QVERIFY(m_window->session().boardSelected);

    child<QLineEdit>("txtServerPort")->setText(QStringLiteral("2101"));
    SessionState &session = m_window->session();
    // The status window is closed only once the late confirmation has moved the state to
    // WriteDone. The outcome read then is still the failure worded before it.
    const QString outcome = runCommand(QStringLiteral("SettingBoard"), [&session] {
        return session.operationState == OperationState::WriteDone;
    });
    QCOMPARE(outcome, QStringLiteral("Falha ao gravar"));
    const auto stored = m_window->discovery().collection().value(BoardSimProcess::defaultMac(ip));
    QVERIFY(stored);
    QCOMPARE(stored->u16(BoardConfig::Field::ServerPort), std::uint16_t(2101));
    // The stored copy is exactly the record the session wrote.
    QCOMPARE(*stored, session.currentRecord);
}

void MainWindowTest::firmwareUploadThroughTheWindow()
{
    VORLANE_REQUIRE_LAB();
    const QString ip = BoardSimProcess::labBoardIps().first();
    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--board"), ip}), qPrintable(sim.errorString()));
    m_window->load({.showSplash = false});
    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura completa"));

    QTemporaryFile firmware;
    QVERIFY(firmware.open());
    // Bytes are i*7+3 taken modulo 256, so a dropped or shifted byte changes the hash.
    QByteArray content(2500, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + 3);
    firmware.write(content);
    firmware.flush();
    m_services->fileAnswers.push_back(firmware.fileName());

    const QString outcome = runCommand(QStringLiteral("Upload"));
    QCOMPARE(outcome, QStringLiteral("Carregamento de firmware completo"));
    // The echo and the stream went to the address in txtIP: the board's own.
    QCOMPARE(m_services->echoTargets, QStringList{ip});
    const auto done = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-complete")), 3000);
    QVERIFY(done);
    // The prefix is the file size as eight hex digits: 2500 is 0x9c4, so "000009c4".
    QCOMPARE(done->value(QStringLiteral("prefix")).toString(), QStringLiteral("000009c4"));
    QCOMPARE(
        done->value(QStringLiteral("sha256")).toString(),
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    // The FIRS request also reached the board.
    QVERIFY(sim.waitForLog(BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIRS"))));
    QCOMPARE(m_window->session().operationState.value(), OperationState::Idle);
}

// The highlighted row and the board in the editor stay the same one, and a write goes to
// the board of the row that the keys reached.
void MainWindowTest::keysTakeTheCurrentRowIntoTheEditor()
{
    VORLANE_REQUIRE_LAB();
    const QStringList ips = BoardSimProcess::labBoardIps();
    BoardSimProcess sim;
    // Delays fix the order of the rows: first, second, third address.
    QVERIFY2(
        sim.start(BoardSimProcess::labBoardArguments(
            {QStringLiteral("0"), QStringLiteral("1:delay=80"), QStringLiteral("2:delay=160")})),
        qPrintable(sim.errorString()));
    m_window->load({.showSplash = false});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura completa"));
    auto *list = child<QTreeWidget>("ListBoards");
    QCOMPARE(list->topLevelItemCount(), 3);
    list->setFocus();

    // Each key and the row expected to be current after it. With three rows, PageUp and PageDown
    // reach the first and last rows.
    const struct
    {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2},   {Qt::Key_Up, 1},       {Qt::Key_Home, 0},
                 {Qt::Key_End, 2},  {Qt::Key_PageUp, 0}, {Qt::Key_PageDown, 2}, {Qt::Key_Up, 1}};
    for (const auto &step : steps) {
        QTest::keyClick(list, step.key);
        // The failure message names the key by its code in hex.
        const QByteArray where = "after key " + QByteArray::number(step.key, 16);
        QVERIFY2(list->currentItem() == list->topLevelItem(step.row), where);
        QVERIFY2(list->topLevelItem(step.row)->isSelected(), where);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(m_window->session().selectedBoardKey, BoardSimProcess::defaultMac(ips[step.row]));
        QCOMPARE(m_window->editor().ipBox()->text(), ips[step.row]);
    }

    child<QLineEdit>("txtPort")->setText(QStringLiteral("1462"));
    const qsizetype from = sim.lines().size();
    QCOMPARE(runCommand(QStringLiteral("SettingBoard")), QStringLiteral("Gravação completa"));
    // The write must reach the board of row 1, where the keys stopped, and no other board may take
    // it.
    QVERIFY(
        sim.waitForLog(BoardSimProcess::match(QStringLiteral("adopt"), {}, ips[1]), 3000, from));
    QCOMPARE(sim.linesWhere(BoardSimProcess::match(QStringLiteral("adopt"))).size(), 1);
    const auto stored =
        m_window->discovery().collection().value(BoardSimProcess::defaultMac(ips[1]));
    QVERIFY(stored);
    QCOMPARE(stored->u16(BoardConfig::Field::Port), std::uint16_t(1462));
    QVERIFY(m_services->infos.isEmpty());
}

// A display that stops at a bad value leaves the keyboard focus on the control that holds
// it, also for the first board of a search, once the status window has closed; that
// display runs once.
void MainWindowTest::failedDisplayFocusesTheControl()
{
    VORLANE_REQUIRE_LAB();
    const QStringList ips = BoardSimProcess::labBoardIps();
    BoardSimProcess sim;
    // Board 0 has flow=7 and board 1 has data-bits=6, values at which the display stops; board 2
    // shows completely. The delays put the rows in the order 0, 1, 2.
    QVERIFY2(sim.start(BoardSimProcess::labBoardArguments({QStringLiteral("0:flow=7"),
                                                           QStringLiteral("1:delay=80,data-bits=6"),
                                                           QStringLiteral("2:delay=160")})),
             qPrintable(sim.errorString()));
    m_window->load({.showSplash = false});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const QString failure = QStringLiteral("Valor de parâmetro inválido.");
    auto *tabs = child<QTabBar>("TabStrip1");

    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura completa"));
    // Only the first board's display ran after the search, and it failed once. Bar index 1 (editor
    // tab 2) holds cboFlow.
    QCOMPARE(m_services->infos, QStringList{failure});
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(m_window->editor().tabIndex(), 2);
    // The window has the focus again once the status window has gone.
    QCOMPARE(m_window->focusWidget(), child<QWidget>("cboFlow"));
    m_window->activateWindow();
    // Focus comes back to the window asynchronously once it is activated, so the check retries.
    QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>("cboFlow"));

    // A row that shows completely leaves the focus where it is.
    tabs->setCurrentIndex(0);
    auto *list = child<QTreeWidget>("ListBoards");
    // Row 2 shows completely: no new information text, and the tab stays where it was set.
    clickRow(2);
    QCOMPARE(m_services->infos.size(), 1);
    QCOMPARE(tabs->currentIndex(), 0);

    clickRow(1);
    // Row 1 fails on data bits: a second failure, the tab switched, and focus on cboDataBits while
    // row 1 stays current.
    QCOMPARE(m_services->infos, (QStringList{failure, failure}));
    QCOMPARE(tabs->currentIndex(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>("cboDataBits"));
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
}

void MainWindowTest::directFirmwareRequestLeavesBeforeThePause()
{
    VORLANE_REQUIRE_LAB();
    BoardSimProcess sim;
    // A board that opens its firmware port only a second after FIRS, as one that restarts
    // into its loader: a FIRS held back until the status window connects is too late.
    const QString ip = startOneBoard(sim, QStringLiteral("fw-strict=1000"));
    QVERIFY(!ip.isEmpty());
    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura completa"));
    child<QCheckBox>("chkDirect")->setChecked(true);
    child<QLineEdit>("txtDirectIP")->setText(ip);
    QTemporaryFile firmware;
    chooseFirmware(firmware, 1100);
    const qsizetype from = sim.lines().size();

    QCOMPARE(runCommand(QStringLiteral("Upload")),
             QStringLiteral("Carregamento de firmware completo"));
    // Gives the time in milliseconds of the first matching log line after `from`, taken from its
    // t_us field. Gives -1 when no such line comes within 3000 ms.
    const auto atMs = [&sim, from](const SimPredicate &predicate) -> qint64 {
        const auto line = sim.waitForLog(predicate, 3000, from);
        return line ? line->value(QLatin1String("t_us")).toInteger() / 1000 : -1;
    };
    // Three moments for the board: the direct link accepted, FIRS received over TCP, and the
    // firmware stream accepted.
    const qint64 linked = atMs(BoardSimProcess::match(QStringLiteral("accept"), {}, ip));
    const qint64 firs = atMs(BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIRS"),
                                                    ip, QStringLiteral("tcp")));
    const qint64 stream = atMs(BoardSimProcess::match(QStringLiteral("fw-accept"), {}, ip));
    QVERIFY(linked >= 0 && firs >= 0 && stream >= 0);
    // FIRS left with the connect event, and the stream came after the 3000 ms pause.
    QVERIFY2(firs - linked < 50, qPrintable(QString::number(firs - linked)));
    QVERIFY2(stream - firs >= 2950 && stream - firs < 4000,
             qPrintable(QString::number(stream - firs)));
    const auto end = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-end")), 3000, from);
    QVERIFY(end);
    QVERIFY(end->value(QLatin1String("complete")).toBool());
    // All 1100 bytes of the file reached the board.
    QCOMPARE(end->value(QLatin1String("received")).toInteger(), qint64{1100});
}

void MainWindowTest::boxOpenedDuringTheDirectWaitHoldsTheStatusWindow()
{
    VORLANE_REQUIRE_LAB();
    const QString good = BoardSimProcess::labBoardIp(0);
    const QString bad = BoardSimProcess::labBoardIp(1);
    const QString other = BoardSimProcess::labBoardIp(2);
    BoardSimProcess sim;
    // The second board's record holds a client mode that the display cannot show: a click
    // on its row opens the information box.
    QVERIFY2(sim.start({QStringLiteral("--board"), good, QStringLiteral("--board"),
                        bad + QStringLiteral(",mode=5"), QStringLiteral("--board"), other}),
             qPrintable(sim.errorString()));
    m_window->load({.showSplash = false});
    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura completa"));
    // The good board is put in the editor first, so that the later click on the bad row is what
    // opens the box.
    clickRow(rowOf(BoardSimProcess::defaultMac(good)));
    child<QCheckBox>("chkDirect")->setChecked(true);
    child<QLineEdit>("txtDirectIP")->setText(good);
    QTemporaryFile firmware;
    chooseFirmware(firmware, 100);

    SessionState &session = m_window->session();
    QElapsedTimer clock;
    clock.start();
    bool clickedBeforeTheRequest = false;
    bool boxOpen = false;
    qint64 boxClosedAt = -1;
    qint64 statusAt = -1;
    bool statusOverTheBox = false;
    QTimer closeBox;
    qint64 requestSeenAt = -1;
    // Polls every 20 ms. It waits until a box is up and the direct request has gone out, then
    // waits 500 ms more, to show the command is still waiting under the box.
    QObject::connect(&closeBox, &QTimer::timeout, &closeBox, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !session.directRequestSent)
            return;
        if (requestSeenAt < 0)
            requestSeenAt = clock.elapsed();
        // The request went out under the box; the command must still be waiting for it.
        if (clock.elapsed() - requestSeenAt < 500)
            return;
        closeBox.stop();
        // An address edited during the wait is the one the stream goes to.
        child<QLineEdit>("txtDirectIP")->setText(other);
        boxClosedAt = clock.elapsed();
        box->done(QMessageBox::Ok);
    });
    m_services->noted = [&](const QString &event) {
        if (event == QLatin1String("file")) {
            // Delivered by the first pass of the command's wait, before the link connects.
            QMetaObject::invokeMethod(
                m_window.get(),
                [&] {
                    // Queued from the "file" event, so this runs on a later pass of the event
                    // loop. It records whether the direct request had not yet gone out when the
                    // bad row was clicked.
                    clickedBeforeTheRequest = !session.directRequestSent;
                    clickRow(rowOf(BoardSimProcess::defaultMac(bad)));
                },
                Qt::QueuedConnection);
        } else if (event.startsWith(QLatin1String("info:")) && boxClosedAt < 0) {
            // The window's own modal information box, in place of the fakes' record.
            boxOpen = true;
            // The timer starts before the box opens, because showInfo blocks until closeBox closes
            // the box.
            closeBox.start(20);
            // sliced(5) drops the "info:" prefix and passes the rest as the box text.
            m_window->windowServices().showInfo(event.sliced(5));
            boxOpen = false;
        }
    };
    // Records when the status window showed, and whether the box was still open at that moment.
    m_services->statusShown = [&](OperationStatus &) {
        statusAt = clock.elapsed();
        statusOverTheBox = boxOpen;
    };

    QCOMPARE(runCommand(QStringLiteral("Upload")),
             QStringLiteral("Carregamento de firmware completo"));
    QVERIFY(clickedBeforeTheRequest);
    QCOMPARE(m_services->infos.constLast(), QString::fromUtf16(DisplayFailureMessage));
    QVERIFY(boxClosedAt >= 0);
    QVERIFY(!statusOverTheBox);
    // The command went on only once the box had closed: the whole pause came after it.
    QVERIFY2(statusAt - boxClosedAt >= 2950, qPrintable(QString::number(statusAt - boxClosedAt)));
    // The target address is read from txtDirectIP after the wait, so the address edited while the
    // box was open is the one used.
    QCOMPARE(session.firmwareTargetAddress, other);
    const auto end = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-end"), {}, other));
    QVERIFY(end);
    QVERIFY(end->value(QLatin1String("complete")).toBool());
    // No stream went to the address that was set before the edit.
    QVERIFY(
        sim.linesWhere(BoardSimProcess::match(QStringLiteral("fw-accept"), {}, good)).isEmpty());
}

// The window and its boxes are widgets, so a full QApplication is needed.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
