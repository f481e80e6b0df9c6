// The board list's context menu in the main window, offscreen: opening it changes nothing,
// export saves the row's stored record, import takes the row into the editor and fills the
// tabs from the file as a display would, and neither sends anything (the simulated boards
// in the lab would log it).

#include "BoardSimProcess.h"
#include "FakeServices.h"
#include "LabGuard.h"
#include "SaveDestination.h"
#include "app/BoardListMenu.h"
#include "app/CommissionLauncher.h"
#include "app/MainWindow.h"
#include "app/RangeSearchDialog.h"
#include "commission/CommissionDialog.h"
#include "config/ConfigFile.h"
#include "config/WritePreparation.h"
#include "editor/SettingsEditor.h"
#include "editor/SettingsReader.h"
#ifdef Q_OS_WIN
#include "WindowsAccess.h"
#endif

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace vorlane;
using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using F = BoardConfig::Field;

namespace {

BoardConfig board(std::uint8_t last)
{
    BoardConfig r;
    r.setMac({0x02, 0x00, 0x0A, 0x4D, 0x00, last});
    r.setByte(F::ClientMode, 2);
    r.setAddress(F::IP, {10, 77, 0, last});
    r.setAddress(F::Subnet, {255, 255, 0, 0});
    r.setAddress(F::GW, {10, 77, 0, 1});
    r.setU16(F::Port, 4001);
    r.setAddress(F::ServerIP, {10, 77, 0, 1});
    r.setU16(F::ServerPort, 4001);
    r.setByte(F::Speed, 244);
    r.setByte(F::DataBits, 8);
    r.setByte(F::StopBits, 1);
    r.setByte(F::DChar, 13);
    r.setByte(F::DebugOff, 1);
    r.setByte(F::Version, 2);
    // The second version byte follows the parity of `last`: 0x0B gives 1 and 0x0C gives 2, so the
    // second listed board reads back as version "2.2" in the import test.
    r.setByte(F::Version + 1, last % 2 ? 1 : 2);
    r.setByte(F::TCPPassEnable, 1);
    // QByteArray::number writes `last` in decimal, so 0x0C becomes "tcp12" within the 8-byte
    // field.
    r.setTextBytes(F::TCPPass, 8, QByteArray("tcp") + QByteArray::number(last));
    // Both passwords are set here so that the export test can show they are blanked in the saved
    // file rather than copied.
    r.setTextBytes(F::PPPoEPass, 32, "pppoe-of-the-board");
    return r;
}

// Another board's settings, as an exported file holds them.
BoardConfig source()
{
    // Starting from board(0x20) gives the file its own MAC, IP, version and passwords; the import
    // test checks that the listed board's identity wins over these.
    BoardConfig r = board(0x20);
    r.setByte(F::ClientMode, 0);
    r.setU16(F::Port, 5005);
    r.setByte(F::Speed, 255);
    // Seven data bits together with the parity value below are why the import test expects the
    // parity box to offer only two entries.
    r.setByte(F::DataBits, 7);
    r.setByte(F::Parity, 2);
    // DNS on with a DNS server address is what turns the DNS address box on and the server address
    // box off after import.
    r.setByte(F::DNSEnable, 1);
    r.setAddress(F::DNSServerIP, {8, 8, 8, 8});
    r.setTextBytes(F::ServerDomain, 32, "servidor.example");
    // Version 3.0 in the file, against the board's 2.2, shows that the version shown in the editor
    // comes from the board and not from the file.
    r.setByte(F::Version, 3);
    r.setByte(F::Version + 1, 0);
    return r;
}

} // namespace

// Drives the main window's board list context menu against a lab simulator of two boards, checking
// each entry's effect on the editor, on files and on what the boards receive.
class TestBoardListMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void openingTheMenuChangesNothing_data();
    void openingTheMenuChangesNothing();
    void exportSavesTheStoredRecord();
    void importFillsTheTabsAndSendsNothing();
    void importOfABadFileKeepsTheBoard();
    void savingOverALinkIsRefused_data();
    void savingOverALinkIsRefused();
    void importOfAFileOthersCanChangeWarns();
    void rangeSearchChoosesTheDirectAddress();
    void commissioningOffersTheBoardsOfTheLastRangeSearch();

private:
    // Finds a widget by object name anywhere under the main window; it is nullptr when no child
    // has that name and type.
    template <typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }
    QTreeWidget *list() const { return child<QTreeWidget>("ListBoards"); }
    QMenu *openMenuOn(int row);
    void choose(QMenu *menu, const QString &entry);
    // Counts the simulator's "recv" log lines; the tests expect 0 to prove that a menu entry sent
    // nothing to the boards.
    qsizetype receivedByBoards()
    {
        return m_sim.linesWhere(BoardSimProcess::match(u"recv"_s)).size();
    }

    // Started once in initTestCase and shared by every test, so its log keeps growing across
    // tests.
    BoardSimProcess m_sim;
    // Recreated for each test in init, so the info messages collected in one test do not carry
    // over to the next.
    std::unique_ptr<vorlane::test::FakeServices> m_services;
    std::unique_ptr<MainWindow> m_window;
    // Collects the names that the export dialog is offered, so a test can check which row was
    // exported.
    QStringList m_suggested;
    // The answer given by all three file dialogs; each test sets it before choosing an entry.
    QString m_chosenPath;
    // Holds the files the tests write; it lasts for the whole test case.
    QTemporaryDir m_dir;
};

void TestBoardListMenu::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    // Two simulated boards are enough for the range search tests, which read boards 0 and 1.
    QVERIFY2(m_sim.start({u"--lab-boards"_s, u"2"_s}), qPrintable(m_sim.errorString()));
}

void TestBoardListMenu::init()
{
    // Cleared for each data row as well, since init runs before every row.
    m_suggested.clear();
    m_services = std::make_unique<vorlane::test::FakeServices>();
    m_window = std::make_unique<MainWindow>();
    m_window->setServices(m_services->services());
    // Reply failures go to the fake services in the same way the other service calls do.
    m_window->setReplyFailureHandler(
        [services = m_services.get()](const QString &d) { services->showReplyFailure(d); });
    // Three dialog hooks are given; only the first receives a suggested file name, and every one
    // of them returns m_chosenPath.
    m_window->setConfigFileDialogs({
        [this](QWidget *, const QString &name) {
            m_suggested << name;
            return m_chosenPath;
        },
        [this](QWidget *) { return m_chosenPath; },
        [this](QWidget *) { return m_chosenPath; },
    });
    m_window->load({.showSplash = false});
    m_window->show();
    // Waiting for exposure makes the row rectangles valid and lets the mouse clicks reach the
    // viewport.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Two boards listed as a search lists them; the first is in the editor.
    SessionState &session = m_window->session();
    // BoardRemove empties the list before the two adds, and the state is Idle again afterwards;
    // the first board, 0x0B, ends up as the editor's board.
    session.operationState = OperationState::Searching;
    m_window->discovery().BoardRemove();
    m_window->discovery().BoardAdd(board(0x0B));
    m_window->discovery().BoardAdd(board(0x0C));
    session.operationState = OperationState::Idle;
}

void TestBoardListMenu::cleanup()
{
    // Copied before the services are destroyed; any info a test did not expect and clear fails
    // here, which is why tests that expect one clear infos themselves.
    const QStringList infos = m_services->infos;
    // The window goes first because it was handed the services of the object reset next.
    m_window.reset();
    m_services.reset();
    QCOMPARE(infos, QStringList());
}

// The right button on a row: its press and release, then the context-menu event that the
// platform sends with them.
QMenu *TestBoardListMenu::openMenuOn(int row)
{
    QWidget *viewport = list()->viewport();
    // visualItemRect is in viewport coordinates, which is what both the click and the event below
    // take.
    const QPoint pos = list()->visualItemRect(list()->topLevelItem(row)).center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, pos);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QCoreApplication::sendEvent(viewport, &event);
    // The menu that the handler built, or nullptr if none was opened.
    return m_window->boardListMenu().menu();
}

void TestBoardListMenu::choose(QMenu *menu, const QString &entry)
{
    // Triggers the first action whose text matches exactly; if none matches, the test fails with
    // the missing entry's text.
    for (QAction *action : menu->actions()) {
        if (action->text() == entry) {
            action->trigger();
            menu->close();
            // The entry runs once the menu has closed.
            QCoreApplication::processEvents();
            return;
        }
    }
    QFAIL(qPrintable(u"no entry "_s + entry));
}

void TestBoardListMenu::openingTheMenuChangesNothing_data()
{
    QTest::addColumn<bool>("byKeyboard");
    // One row opens the menu on a row other than the current one, and the other opens it from the
    // keyboard on the current row.
    QTest::newRow("right button on another row") << false;
    QTest::newRow("menu key on the current row") << true;
}

void TestBoardListMenu::openingTheMenuChangesNothing()
{
    QFETCH(bool, byKeyboard);
    // An edit that has not been written yet; the test checks that opening the menu neither
    // discards it nor replaces it with the clicked row's values.
    child<QLineEdit>("txtPort")->setText(u"7777"_s); // an edit not yet written
    const BoardConfig current = m_window->session().currentRecord;
    QMenu *menu = nullptr;
    if (byKeyboard) {
        // The menu key: a context-menu event from the keyboard on the list.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                list()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(list(), &event);
        menu = m_window->boardListMenu().menu();
    } else {
        menu = openMenuOn(1);
    }
    QVERIFY(menu);
    // QTRY waits because the menu may only appear once the event loop has run.
    QTRY_VERIFY(menu->isVisible());
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries << (action->isSeparator() ? u"-"_s : action->text());
    QCOMPARE(entries, (QStringList{u"Exportar configuração..."_s, u"Importar configuração..."_s,
                                   u"Histórico..."_s, u"-"_s, u"Procurar em faixa..."_s,
                                   u"Salvar lista..."_s, u"Comissionar..."_s, u"Monitor..."_s}));
    // Offered with the two boards listed.
    QVERIFY(menu->actions().value(menu->actions().size() - 2)->isEnabled());
    QVERIFY(menu->actions().constLast()->isEnabled());

    // Right-clicking row 1 must leave row 0 as the current row, the selected row and the editor's
    // board.
    QCOMPARE(list()->currentItem(), list()->topLevelItem(0));
    QCOMPARE(list()->selectedItems(), QList<QTreeWidgetItem *>{list()->topLevelItem(0)});
    QCOMPARE(m_window->session().selectedBoardKey, u"02:00:0A:4D:00:0B"_s);
    QCOMPARE(m_window->session().currentRecord, current);
    QCOMPARE(child<QLineEdit>("txtPort")->text(), u"7777"_s);
    menu->close();
    // Closing the menu does not select the clicked row either.
    QCOMPARE(list()->selectedItems(), QList<QTreeWidgetItem *>{list()->topLevelItem(0)});
    QCOMPARE(receivedByBoards(), 0);
}

void TestBoardListMenu::exportSavesTheStoredRecord()
{
    m_chosenPath = m_dir.filePath(u"exported.json"_s);
    QMenu *menu = openMenuOn(1);
    QVERIFY(menu);
    choose(menu, u"Exportar configuração..."_s);
    // The suggested name is row 1's MAC with dashes instead of colons, which shows that export
    // takes the clicked row and not the editor's board.
    QCOMPARE(m_suggested, QStringList{u"02-00-0A-4D-00-0C.json"_s});
#ifdef Q_OS_WIN
    QCOMPARE(WindowsAccess::accessList(m_chosenPath).entries, WindowsAccess::ownerAlone());
#else
    // On Unix the saved file may be read and written by its owner alone.
    QCOMPARE(QFile::permissions(m_chosenPath), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser);
#endif
    const ConfigFileReading reading = ConfigFile::load(m_chosenPath);
    QVERIFY2(reading.contents, qPrintable(reading.error.message()));
    QVERIFY(!reading.contents->hasPppoePass && !reading.contents->hasTcpPass);
    // The expected file holds the stored record of row 1 with both password fields emptied, not
    // what the editor shows.
    BoardConfig expected = board(0x0C);
    expected.setTextBytes(F::PPPoEPass, 32, {});
    expected.setTextBytes(F::TCPPass, 8, {});
    QCOMPARE(reading.contents->record, expected);
    // The editor still holds the first board.
    QCOMPARE(m_window->session().selectedBoardKey, u"02:00:0A:4D:00:0B"_s);
    QCOMPARE(receivedByBoards(), 0);
}

void TestBoardListMenu::importFillsTheTabsAndSendsNothing()
{
    m_chosenPath = m_dir.filePath(u"source.json"_s);
    QString error;
    QVERIFY2(ConfigFile::save(m_chosenPath, source(), false, &error), qPrintable(error));
    QMenu *menu = openMenuOn(1);
    QVERIFY(menu);
    choose(menu, u"Importar configuração..."_s);

    // The row went into the editor as a click takes it there.
    QCOMPARE(m_window->session().selectedBoardKey, u"02:00:0A:4D:00:0C"_s);
    QCOMPARE(list()->selectedItems(), QList<QTreeWidgetItem *>{list()->topLevelItem(1)});
    // The tabs show the file's settings, with their rules run...
    QCOMPARE(child<QLineEdit>("txtPort")->text(), u"5005"_s);
    QCOMPARE(child<QComboBox>("cboSpeed")->currentText(), u"115200"_s);
    QCOMPARE(child<QComboBox>("cboParity")->currentText(), u"Par"_s);
    QCOMPARE(child<QComboBox>("cboParity")->count(), 2); // seven data bits: no "Nenhum"
    QCOMPARE(child<QLineEdit>("txtServer_Domain")->text(), u"servidor.example"_s);
    QVERIFY(child<QCheckBox>("ChkDNS")->isChecked());
    QVERIFY(child<QLineEdit>("txt_DNS_ServerIP")->isEnabled());
    QVERIFY(!child<QLineEdit>("txtServerIP")->isEnabled());
    // ... and the board's identity and passwords (the file has none).
    QCOMPARE(child<QLineEdit>("txtIP")->text(), u"10.77.0.12"_s);
    QCOMPARE(child<QLineEdit>("txtVersion")->text(), u"2.2"_s);
    QCOMPARE(child<QLineEdit>("txtTCPPass")->text(), u"tcp12"_s);
    // Nothing stored, nothing sent; "Gravar" would send what the command line sends.
    QCOMPARE(m_window->discovery().collection().value(u"02:00:0A:4D:00:0C"_s), board(0x0C));
    const auto file = ConfigFile::load(m_chosenPath).contents;
    QVERIFY(file);
    // The command line path merges the same file over the same stored record; reading the editor
    // back has to give the same record.
    const WritePreparation commandLine = prepareWrite(board(0x0C), &*file, false, {});
    QVERIFY(commandLine.record);
    QCOMPARE(readSettings(m_window->editor().values(), m_window->session().currentRecord).record,
             commandLine.record);
    // The wait gives any stray packet time to reach the simulator's log before the count is taken.
    QTest::qWait(200);
    QCOMPARE(receivedByBoards(), 0);
}

void TestBoardListMenu::importOfABadFileKeepsTheBoard()
{
    m_chosenPath = m_dir.filePath(u"bad.json"_s);
    QFile file(m_chosenPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The replacement depends on toJson writing exactly `"Port": 5005`; with other spacing the
    // file would stay valid and the expected refusal would not come.
    file.write(
        QByteArray(ConfigFile::toJson(source(), false)).replace("\"Port\": 5005", "\"Port\": -1"));
    file.close();
    QMenu *menu = openMenuOn(1);
    QVERIFY(menu);
    choose(menu, u"Importar configuração..."_s);
    // Taken into the editor as a click takes it, then the file refused, naming the field.
    QCOMPARE(m_window->session().selectedBoardKey, u"02:00:0A:4D:00:0C"_s);
    // The editor keeps board 0x0C's own record and port 4001, since nothing from the refused file
    // is applied.
    QCOMPARE(m_window->session().currentRecord, board(0x0C));
    QCOMPARE(child<QLineEdit>("txtPort")->text(), u"4001"_s);
    QCOMPARE(m_services->infos.size(), 1);
    QVERIFY2(m_services->infos.constFirst().contains(u"campo \"Port\": valor fora do intervalo"_s),
             qPrintable(m_services->infos.constFirst()));
    // Cleared so that cleanup does not count this expected message as a stray one.
    m_services->infos.clear();
    QCOMPARE(receivedByBoards(), 0);
}

void TestBoardListMenu::savingOverALinkIsRefused_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");
    // Both entries that save a file are checked, each with the start of its own error message.
    QTest::newRow("export") << u"Exportar configuração..."_s << u"Não foi possível gravar "_s;
    QTest::newRow("list") << u"Salvar lista..."_s << u"Não foi possível gravar a lista em "_s;
}

void TestBoardListMenu::savingOverALinkIsRefused()
{
    QFETCH(QString, entry);
    QFETCH(QString, message);
    // Skipped where SaveDestination cannot make a symbolic link, for the reason given in the
    // message.
    if (!test::SaveDestination::canMake(u"link"_s))
        QSKIP("Windows: QFile::link makes a shortcut, an ordinary file, and there are no FIFOs");
    QTemporaryDir dir;
    const test::SaveDestination destination(dir.path(), u"link"_s);
    QVERIFY(destination.ok);
    m_chosenPath = destination.path;
    QMenu *menu = openMenuOn(1);
    QVERIFY(menu);
    choose(menu, entry);
    QCOMPARE(m_services->infos.size(), 1);
    // The message has to name the path right after its prefix and also mention the symbolic link.
    QVERIFY2(m_services->infos.constFirst().startsWith(message + m_chosenPath + u": "_s) &&
                 m_services->infos.constFirst().contains(u"link simbólico"_s),
             qPrintable(m_services->infos.constFirst()));
    m_services->infos.clear();
    // The link's target is untouched and the path is still a link, so nothing was written through
    // it and nothing replaced it.
    QVERIFY(destination.targetKept());
    QVERIFY(QFileInfo(m_chosenPath).isSymLink());
}

void TestBoardListMenu::importOfAFileOthersCanChangeWarns()
{
    m_chosenPath = m_dir.filePath(u"shared.json"_s);
    QString error;
    QVERIFY2(ConfigFile::save(m_chosenPath, source(), false, &error), qPrintable(error));
#ifdef Q_OS_WIN
    // Everyone is allowed to write, and the expected warning names the file in native separators.
    QVERIFY(WindowsAccess::allowWrite(m_chosenPath, WindowsAccess::Everyone));
    const QString warning =
        u"aviso: %1: outros usuários podem alterar este arquivo (escrita permitida a "_s.arg(
            QDir::toNativeSeparators(m_chosenPath));
#else
    // Group read and write, giving 0660, which is the mode the expected warning quotes.
    QVERIFY(QFile::setPermissions(m_chosenPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup |
                                                    QFileDevice::WriteGroup));
    const QString warning =
        u"aviso: %1: outros usuários podem alterar este arquivo (permissões 0660)"_s.arg(
            m_chosenPath);
#endif
    QMenu *menu = openMenuOn(1);
    QVERIFY(menu);
    choose(menu, u"Importar configuração..."_s);
    // Warned, naming the file and why, and imported all the same.
    QCOMPARE(m_services->infos.size(), 1);
    QVERIFY2(m_services->infos.constFirst().contains(warning),
             qPrintable(m_services->infos.constFirst()));
    m_services->infos.clear();
    // Port 5005 shows that the file was imported despite the warning.
    QCOMPARE(child<QLineEdit>("txtPort")->text(), u"5005"_s);
}

void TestBoardListMenu::rangeSearchChoosesTheDirectAddress()
{
    // No saved site here: the user's own must not show.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // The addresses of lab boards 0 and 1, which the sweep is expected to find.
    const QString first = BoardSimProcess::labBoardIp(0);
    const QString second = BoardSimProcess::labBoardIp(1);
    QStringList found;
    m_window->setRangeDialogShown([&](RangeSearchDialog &dialog) {
        // The zero-delay timer runs the script once the dialog's own event loop is running, after
        // it has been shown.
        QTimer::singleShot(0, &dialog, [&] {
            // A failed check leaves the lambda: the window closes all the same.
            const auto close = qScopeGuard([&] {
                if (dialog.isVisible())
                    dialog.reject();
            });
            auto *table = dialog.findChild<QTableWidget *>(u"tblBoards"_s);
            // A range larger than a /16 is refused in the window and nothing starts.
            dialog.findChild<QLineEdit *>(u"txtRanges"_s)->setText(u"10.76.0.0/15"_s);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdSearch"_s), Qt::LeftButton);
            QVERIFY(!dialog.sweep().isRunning());
            QVERIFY(dialog.findChild<QLabel *>(u"lblMessage"_s)
                        ->text()
                        .startsWith(u"faixa maior que uma /16"_s));
            dialog.findChild<QLineEdit *>(u"txtRanges"_s)->setText(first + u'-' + second);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdSearch"_s), Qt::LeftButton);
            // Waits up to 5 s for the sweep to end; a progress value of 2 is then expected.
            QVERIFY(QTest::qWaitFor([&] { return !dialog.sweep().isRunning(); }, 5000));
            QCOMPARE(dialog.findChild<QProgressBar *>(u"progress"_s)->value(), 2);
            // Column 3 holds each found board's address.
            for (int r = 0; r < table->rowCount(); ++r)
                found << table->item(r, 3)->text();
            const int row = table->findItems(second, Qt::MatchExactly).value(0)->row();
            table->selectRow(row);
            for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
                // The choose button is found by its text, compared against
                // RangeSearchDialog::ChooseText.
                if (button->text() == QString::fromUtf16(RangeSearchDialog::ChooseText))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        });
    });
    QMenu *menu = openMenuOn(1);
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    choose(menu, u"Procurar em faixa..."_s);
    // Sorted so that the check does not depend on the order in which the boards answered.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, (QStringList{first, second}));
    // The chosen board's address went to the direct-address box, and the direct search
    // listed that board alone: the editor, "Gravar" and "Firmware" now use the direct link.
    QVERIFY(child<QCheckBox>("chkDirect")->isChecked());
    QCOMPARE(child<QLineEdit>("txtDirectIP")->text(), second);
    // QTRY because the direct search that choosing starts ends only later.
    QTRY_COMPARE(list()->topLevelItemCount(), 1);
    QCOMPARE(list()->topLevelItem(0)->text(0), BoardSimProcess::labBoardMac(1));
    QCOMPARE(m_window->session().selectedBoardKey, BoardSimProcess::labBoardMac(1));
    QVERIFY(m_window->editor().route().direct);
    QCOMPARE(m_window->editor().route().directAddress, second);
}

void TestBoardListMenu::commissioningOffersTheBoardsOfTheLastRangeSearch()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString first = BoardSimProcess::labBoardIp(0);
    const QString second = BoardSimProcess::labBoardIp(1);
    // The list holds another board than the lab's: one the range search does not find.
    m_window->session().operationState = OperationState::Searching;
    m_window->discovery().BoardRemove();
    // Board 0x30 is not one of the lab's boards, so a range search can never find it.
    m_window->discovery().BoardAdd(board(0x30));
    m_window->session().operationState = OperationState::Idle;
    m_window->setRangeDialogShown([&](RangeSearchDialog &dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            // Nothing chosen: the window closes with the list as it was.
            const auto close = qScopeGuard([&] { dialog.reject(); });
            // Both boards, then the second alone: the last search counts.
            for (const QString &ranges : {first + u'-' + second, second}) {
                dialog.findChild<QLineEdit *>(u"txtRanges"_s)->setText(ranges);
                QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdSearch"_s), Qt::LeftButton);
                QVERIFY(QTest::qWaitFor([&] { return !dialog.sweep().isRunning(); }, 5000));
            }
        });
    });
    // Row 0 is the only row the list has here.
    QMenu *menu = openMenuOn(0);
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    choose(menu, u"Procurar em faixa..."_s);
    // Rejecting the dialog keeps the list at its single board, even after two searches.
    QCOMPARE(list()->topLevelItemCount(), 1);

    // Opened through the launcher directly instead of through the menu entry.
    m_window->commissioning().open();
    CommissionDialog *dialog = m_window->commissioning().dialog();
    QVERIFY(dialog);
    // Rejects the dialog when the test ends, even when a check has failed before that point.
    const auto close = qScopeGuard([&] { dialog->reject(); });
    const CommissionTable &table = dialog->table();
    QStringList macs;
    for (int r = 0; r < table.rowCount(); ++r)
        macs << table.index(r, CommissionTable::Mac).data().toString();
    // The listed board, then the one the last range search found.
    QCOMPARE(macs, (QStringList{board(0x30).macText(), BoardSimProcess::labBoardMac(1)}));
    QCOMPARE(table.index(1, CommissionTable::CurrentIp).data().toString(), second);
    const QStringList details =
        table.index(1, CommissionTable::Mac).data(Qt::ToolTipRole).toString().split(u'\n');
    QVERIFY2(details.contains(u"Adaptador: direto"_s), qPrintable(details.join(u" | "_s)));
    // The offered board keeps where it came from: a range search at the second board's address.
    QVERIFY(table.row(1).board.origin.range);
    QCOMPARE(table.row(1).board.origin.directAddress(), std::optional(QHostAddress(second)));
}

QTEST_MAIN(TestBoardListMenu)
#include "tst_boardlistmenu.moc"
