// Boards behind two adapters, through the main window: the search reaches both networks,
// writes and firmware go out through a board's own adapter, and the rows tell the boards
// apart (tooltip, warning image, the list saved as CSV). Each network's boards run in a
// namespace of their own behind its bridge, so they hear only what leaves through it.

#include "BoardSimProcess.h"
#include "FakeServices.h"
#include "LabGuard.h"
#include "StatusWindowCloser.h"
#include "app/MainWindow.h"
#include "editor/SettingsEditor.h"
#include "ping/IcmpEcho.h"
#include "status/StatusWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

using namespace vorlane;
using vorlane::test::BoardSimProcess;
using vorlane::test::FakeServices;
using vorlane::test::StatusWindowCloser;

namespace {

// net(n, i) calls BoardSimProcess::netBoardIp through this function pointer.
constexpr auto net = &BoardSimProcess::netBoardIp;

// Runs `ip ARGS` in the lab's own namespace.
bool ip(const QStringList &arguments)
{
    // QProcess::execute returns the exit code, or a negative value when ip cannot run, so any
    // non-zero result gives false.
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

QImage iconImage(const QIcon &icon)
{
    // Icons are compared as 16 by 16 images, so two icons are equal when they render alike at that
    // size.
    return icon.pixmap(16, 16).toImage();
}

// The details every simulated board reports by default, for an address and gateway.
QString details(const QString &address, const QString &gateway, const QString &adapter)
{
    // Only address, gateway and adapter vary between the boards of these tests; the other lines
    // are the simulator's defaults.
    return QStringLiteral("IP: %1\nMáscara: 255.255.255.0\nGateway: %2\nVersão: 2.1\n"
                          "Modo: Servidor\nMétodo IP: Estático\nNão Conectado\nAdaptador: %3")
        .arg(address, gateway, adapter);
}

// Adapter captions as the rows show them; boards on network 1 report Plant, those on network 2
// report Office.
const QString Plant = QStringLiteral("lab0 (10.77.0.1)");
const QString Office = QStringLiteral("lab1 (10.78.0.1)");
const QString OutsideOffice =
    QStringLiteral("Endereço IP fora da rede do adaptador lab1 (10.78.0.1/16): só a gravação "
                   "por broadcast alcança este Vorlane.");

// With a single other board sharing the address, the warning names that board's MAC.
QString repeated(const QString &mac)
{
    return QStringLiteral("Endereço IP repetido: o Vorlane %1 informa o mesmo endereço.").arg(mac);
}

// More than one other board: one line with their count.
QString repeatedBy(int others)
{
    // With three boards on one address, each row counts two others; rowsWarnAndFollowWrites builds
    // exactly this case.
    return QStringLiteral("Endereço IP repetido: outros %1 Vorlanes informam o mesmo endereço.")
        .arg(others);
}

} // namespace

class AdaptersLabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void searchReachesBothNetworks();
    void downAdapterSkippedAndBroughtUpUsed();
    void writeThroughTheSecondAdapter();
    void firmwareThroughTheSecondAdapter();
    void rowsWarnAndFollowWrites();
    void listMenuSavesCsvAndLeavesSelection();

private:
    // An empty list starts no simulator for that network; the window is loaded only after both
    // simulators have started.
    bool startBoards(const QStringList &net1, const QStringList &net2);
    // Starts the five boards of the warning cases and searches: rows in this order,
    // A B on network 1, then C D E on network 2.
    bool searchWarningBoards();
    // Runs a toolbar command; its status window is closed once it shows its outcome and
    // closeWhen holds (or 4 s have passed). Returns the outcome shown.
    QString runCommand(const QString &key, std::function<bool()> closeWhen = {});
    QTreeWidget *list() const
    {
        return m_window->findChild<QTreeWidget *>(QStringLiteral("ListBoards"));
    }
    QTreeWidgetItem *row(const QString &mac) const;
    void clickRow(const QString &mac);
    QStringList rowTexts() const;

    std::unique_ptr<MainWindow> m_window;
    BoardSimProcess m_net1;
    BoardSimProcess m_net2;
    std::unique_ptr<FakeServices> m_services;
};

void AdaptersLabTest::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    VORLANE_REQUIRE_BOARD_NAMESPACES(
        "it also sets the lab's adapters down and up with Linux's ip; "
        "wine_tst_vorlane_adapters_lab tests the adapters through vorlane.exe");
    // The five-board warning cases need two boards on network 1 and three on network 2.
    QVERIFY2(BoardSimProcess::netBoardIps(1).size() >= 2 &&
                 BoardSimProcess::netBoardIps(2).size() >= 3,
             "run with lab-run --board-ns 1=2 --board-ns 2=3");
    m_net1.setNetwork(1);
    m_net2.setNetwork(2);
}

void AdaptersLabTest::init()
{
    // The window is not loaded here; startBoards loads it once the boards run.
    m_window = std::make_unique<MainWindow>();
    m_window->setExitHandler([] {});
    // Informations, echo and file choice from the fakes; the status in the real window.
    m_services = std::make_unique<FakeServices>();
    m_services->statusWindows = &m_window->windowServices();
    m_window->setServices(m_services->services());
    m_window->setReplyFailureHandler(
        [services = m_services.get()](const QString &d) { services->showReplyFailure(d); });
}

void AdaptersLabTest::cleanup()
{
    // The window goes before the fakes it points to; lab1 is set up again last, so a test that
    // took it down does not leave it down.
    m_window.reset();
    m_services.reset();
    m_net1.stop();
    m_net2.stop();
    QVERIFY(ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lab1"),
                QStringLiteral("up")}));
}

bool AdaptersLabTest::startBoards(const QStringList &net1, const QStringList &net2)
{
    // Each pair joins a simulator with the boards it must start, so one loop serves both networks.
    for (auto [sim, boards] : {std::pair{&m_net1, net1}, std::pair{&m_net2, net2}}) {
        QStringList args;
        for (const QString &board : boards)
            args << QStringLiteral("--board") << board;
        // A failed start logs the simulator's error and returns before the window is loaded.
        if (!args.isEmpty() && !sim->start(args)) {
            qWarning("simulator: %s", qPrintable(sim->errorString()));
            return false;
        }
    }
    m_window->load({.showSplash = false});
    return true;
}

QString AdaptersLabTest::runCommand(const QString &key, std::function<bool()> closeWhen)
{
    // The user waits for closeWhen, but not for ever.
    QDeadlineTimer patience;
    // The 4 s begin when the status window is shown, not when the command is dispatched.
    m_services->statusShown = [&patience](OperationStatus &) {
        patience.setRemainingTime(4000);
    };
    // Without closeWhen, ready stays empty and the closer goes by the outcome alone.
    std::function<bool()> ready;
    if (closeWhen)
        ready = [&] {
            return closeWhen() || patience.hasExpired();
        };
    const StatusWindowCloser closer(std::move(ready));
    m_window->dispatch(key);
    // Cleared so that the fakes keep no callback that refers to this call's patience after it
    // returns.
    m_services->statusShown = {};
    return closer.outcome();
}

QTreeWidgetItem *AdaptersLabTest::row(const QString &mac) const
{
    const QList<QTreeWidgetItem *> found = list()->findItems(mac, Qt::MatchExactly);
    // Zero or several rows with the MAC give null, so a duplicated row shows up as a missing one.
    return found.size() == 1 ? found.first() : nullptr;
}

void AdaptersLabTest::clickRow(const QString &mac)
{
    // The click lands at the middle of the row's rectangle in the viewport, as a user's click
    // would.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualItemRect(row(mac)).center());
}

QStringList AdaptersLabTest::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
        texts << list()->topLevelItem(i)->text(0);
    return texts;
}

void AdaptersLabTest::searchReachesBothNetworks()
{
    // Delays of 0, 60, 120 and 180 put the network 1 boards first and each network's boards in
    // order.
    QVERIFY(startBoards(
        {net(1, 0), net(1, 1) + QStringLiteral(",delay=60")},
        {net(2, 0) + QStringLiteral(",delay=120"), net(2, 1) + QStringLiteral(",delay=180")}));
    const QStringList expected{
        BoardSimProcess::defaultMac(net(1, 0)), BoardSimProcess::defaultMac(net(1, 1)),
        BoardSimProcess::defaultMac(net(2, 0)), BoardSimProcess::defaultMac(net(2, 1))};
    QCOMPARE(runCommand(QStringLiteral("SearchBoard"), [&] { return rowTexts().size() == 4; }),
             QStringLiteral("Procura completa"));
    QCOMPARE(rowTexts(), expected);
    // One FIND reached each board namespace, by broadcast.
    for (BoardSimProcess *sim : {&m_net1, &m_net2}) {
        const auto finds = sim->linesWhere(BoardSimProcess::match(
            QStringLiteral("recv"), QStringLiteral("FIND"), {}, QStringLiteral("udp")));
        // Two lines, one for each board of the namespace, from a single broadcast.
        QCOMPARE(finds.size(), 2); // logged once per board of the namespace
    }
    QCOMPARE(row(expected[1])->toolTip(0), details(net(1, 1), QStringLiteral("10.77.64.1"), Plant));
    QCOMPARE(row(expected[2])->toolTip(0), details(net(2, 0), QStringLiteral("10.78.0.1"), Office));
    // A row with no warning shows the plain board icon.
    QCOMPARE(iconImage(row(expected[3])->icon(0)),
             iconImage(QIcon(QStringLiteral(":/images/board.svg"))));
}

void AdaptersLabTest::downAdapterSkippedAndBroughtUpUsed()
{
    QVERIFY(startBoards({net(1, 0)}, {net(2, 0) + QStringLiteral(",delay=60")}));
    // With lab1 down, its boards receive nothing at all, not even the search.
    QVERIFY(ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lab1"),
                QStringLiteral("down")}));
    QCOMPARE(runCommand(QStringLiteral("SearchBoard")), QStringLiteral("Procura completa"));
    QCOMPARE(rowTexts(), QStringList{BoardSimProcess::defaultMac(net(1, 0))});
    QVERIFY(m_net2.linesWhere(BoardSimProcess::match(QStringLiteral("recv"))).isEmpty());

    QVERIFY(ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lab1"),
                QStringLiteral("up")}));
    // Once lab1 is up again, the next search reaches both networks.
    QCOMPARE(runCommand(QStringLiteral("SearchBoard"), [&] { return rowTexts().size() == 2; }),
             QStringLiteral("Procura completa"));
    QCOMPARE(rowTexts(), (QStringList{BoardSimProcess::defaultMac(net(1, 0)),
                                      BoardSimProcess::defaultMac(net(2, 0))}));
}

void AdaptersLabTest::writeThroughTheSecondAdapter()
{
    QVERIFY(startBoards({net(1, 0)}, {net(2, 0) + QStringLiteral(",delay=60")}));
    const QString target = BoardSimProcess::defaultMac(net(2, 0));
    QCOMPARE(runCommand(QStringLiteral("SearchBoard"), [&] { return rowTexts().size() == 2; }),
             QStringLiteral("Procura completa"));
    clickRow(target);
    QCOMPARE(m_window->session().selectedBoardKey, target);
    // The port is changed in the editor before the write, and it is looked for in the collection
    // afterwards.
    m_window->findChild<QLineEdit *>(QStringLiteral("txtPort"))->setText(QStringLiteral("1461"));

    QCOMPARE(runCommand(QStringLiteral("SettingBoard")), QStringLiteral("Gravação completa"));
    const auto sett = m_net2.waitForLog(BoardSimProcess::match(
        QStringLiteral("recv"), QStringLiteral("SETT"), net(2, 0), QStringLiteral("udp")));
    QVERIFY(sett);
    // The write went to the broadcast address, yet only through lab1.
    QCOMPARE(sett->value(QStringLiteral("to")).toString(), QStringLiteral("255.255.255.255"));
    QVERIFY(m_net2.waitForLog(BoardSimProcess::match(QStringLiteral("adopt"), {}, net(2, 0))));
    // After the board confirmed the write, the collection's entry for the target holds the new
    // port.
    QCOMPARE(m_window->discovery().collection().value(target)->u16(BoardConfig::Field::Port),
             std::uint16_t(1461));
    // It went out through lab1 alone.
    QVERIFY(
        m_net1.linesWhere(BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("SETT")))
            .isEmpty());
    QVERIFY(m_services->infos.isEmpty());
}

void AdaptersLabTest::firmwareThroughTheSecondAdapter()
{
    QVERIFY(startBoards({net(1, 0)}, {net(2, 0) + QStringLiteral(",delay=60")}));
    QCOMPARE(runCommand(QStringLiteral("SearchBoard"), [&] { return rowTexts().size() == 2; }),
             QStringLiteral("Procura completa"));
    clickRow(BoardSimProcess::defaultMac(net(2, 0)));

    QTemporaryFile firmware;
    QVERIFY(firmware.open());
    // A 1500-byte file; the length in the completion line proves that the whole file arrived.
    firmware.write(QByteArray(1500, '\x5A'));
    firmware.flush();
    // The fakes report a successful echo and answer the file choice with the temporary file.
    m_services->echoStatus = EchoStatusSuccess;
    m_services->fileAnswers = {firmware.fileName()};
    const QString outcome = runCommand(QStringLiteral("Upload"));
    QCOMPARE(outcome, QStringLiteral("Carregamento de firmware completo"));
    QVERIFY(m_net2.waitForLog(BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIRS"),
                                                     net(2, 0), QStringLiteral("udp"))));
    const auto done =
        m_net2.waitForLog(BoardSimProcess::match(QStringLiteral("fw-complete"), {}, net(2, 0)));
    QVERIFY(done);
    QCOMPARE(done->value(QStringLiteral("length")).toInt(), 1500);
    QVERIFY(
        m_net1.linesWhere(BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIRS")))
            .isEmpty());
}

bool AdaptersLabTest::searchWarningBoards()
{
    // A: plain; B: this computer's address; C: A's address from the other network (also
    // outside lab1's); D: outside lab1's network; E: plain. Delays fix the row order.
    if (!startBoards({net(1, 0), net(1, 1) + QStringLiteral(",ip=10.77.0.1,delay=50")},
                     {net(2, 0) + QStringLiteral(",ip=") + net(1, 0) + QStringLiteral(",delay=100"),
                      net(2, 1) + QStringLiteral(",ip=192.168.5.7,delay=150"),
                      net(2, 2) + QStringLiteral(",delay=200")}))
        return false;
    // Closed only once all five rows are shown, or after 4 s.
    return runCommand(QStringLiteral("SearchBoard"), [&] { return rowTexts().size() == 5; }) ==
           QStringLiteral("Procura completa");
}

void AdaptersLabTest::rowsWarnAndFollowWrites()
{
    QVERIFY(searchWarningBoards());
    const QString a = BoardSimProcess::defaultMac(net(1, 0)),
                  b = BoardSimProcess::defaultMac(net(1, 1)),
                  c = BoardSimProcess::defaultMac(net(2, 0)),
                  d = BoardSimProcess::defaultMac(net(2, 1)),
                  e = BoardSimProcess::defaultMac(net(2, 2));
    QCOMPARE(rowTexts(), (QStringList{a, b, c, d, e}));
    const QString gw1 = QStringLiteral("10.77.64.1"), gw2 = QStringLiteral("10.78.0.1");
    // Warnings follow the details in a fixed order: repeated address first, outside the adapter's
    // network after it.
    const QList<std::pair<QString, QString>> expected{
        {a, details(net(1, 0), gw1, Plant) + QLatin1Char('\n') + repeated(c)},
        {b, details(QStringLiteral("10.77.0.1"), gw1, Plant) +
                QStringLiteral("\nEndereço IP igual ao deste computador.")},
        {c, details(net(1, 0), gw2, Office) + QLatin1Char('\n') + repeated(a) + QLatin1Char('\n') +
                OutsideOffice},
        {d,
         details(QStringLiteral("192.168.5.7"), gw2, Office) + QLatin1Char('\n') + OutsideOffice},
        {e, details(net(2, 2), gw2, Office)},
    };
    const QImage plain = iconImage(QIcon(QStringLiteral(":/images/board.svg")));
    const QImage warning = iconImage(QIcon(QStringLiteral(":/images/board-warning.svg")));
    // Both images must load and differ, or the icon comparisons below would prove nothing.
    QVERIFY(!plain.isNull() && !warning.isNull() && plain != warning);
    for (const auto &[mac, toolTip] : expected) {
        QCOMPARE(row(mac)->text(0), mac);
        QCOMPARE(row(mac)->toolTip(0), toolTip);
        // Only E has no warning, so only E shows the plain icon.
        QCOMPARE(iconImage(row(mac)->icon(0)), mac == e ? plain : warning);
    }

    // A confirmed write of A's address to E: E warns, and A and C count two others now.
    clickRow(e);
    m_window->findChild<QLineEdit *>(QStringLiteral("txtIP"))->setText(net(1, 0));
    QCOMPARE(runCommand(QStringLiteral("SettingBoard")), QStringLiteral("Gravação completa"));
    // E now shares A's address with A and C, and that address lies outside lab1's network as well.
    QCOMPARE(row(e)->toolTip(0), details(net(1, 0), gw2, Office) + QLatin1Char('\n') +
                                     repeatedBy(2) + QLatin1Char('\n') + OutsideOffice);
    QCOMPARE(iconImage(row(e)->icon(0)), warning);
    QVERIFY(row(a)->toolTip(0).endsWith(QLatin1Char('\n') + repeatedBy(2)));
    QVERIFY(row(c)->toolTip(0).endsWith(repeatedBy(2) + QLatin1Char('\n') + OutsideOffice));
}

void AdaptersLabTest::listMenuSavesCsvAndLeavesSelection()
{
    QVERIFY(searchWarningBoards());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString first = BoardSimProcess::defaultMac(net(1, 0));
    // The search leaves the first row selected.
    QCOMPARE(m_window->session().selectedBoardKey, first);

    // A right-click on the fourth row, and the context-menu event the system follows it
    // with (QTest sends the click alone), open the menu; the first row stays selected and in
    // the editor.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.csv"));
    ConfigFileDialogs dialogs;
    // The save dialog is replaced by one that returns the temporary path at once.
    dialogs.saveListFile = [&](QWidget *) {
        return path;
    };
    m_window->setConfigFileDialogs(dialogs);
    // The fourth row, index 3, is D; the right-click must not select it.
    const QPoint at = list()->visualItemRect(list()->topLevelItem(3)).center();
    QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list()->viewport(), &event);
    QMenu *menu = m_window->boardListMenu().menu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    // The list's entries follow the rows': "Salvar lista...", "Comissionar...", "Monitor...".
    QAction *saveList = menu->actions().value(menu->actions().size() - 3);
    QVERIFY(saveList);
    QCOMPARE(saveList->text(), QStringLiteral("Salvar lista..."));
    // The right-click left the current row, the selection, the selected board and the editor on
    // the first row.
    QCOMPARE(list()->currentItem(), list()->topLevelItem(0));
    QCOMPARE(list()->selectedItems(), QList<QTreeWidgetItem *>{list()->topLevelItem(0)});
    QCOMPARE(m_window->session().selectedBoardKey, first);
    QCOMPARE(m_window->editor().ipBox()->text(), net(1, 0));

    saveList->trigger();
    // The entry runs only once the menu has closed, so the file is polled for.
    menu->close();
    // The entry runs once the menu has closed.
    QTRY_VERIFY(QFile::exists(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Rows use semicolons and CRLF, several warnings are joined with " | ", and a row without
    // warnings ends with an empty column.
    const QString rows =
        QStringLiteral(
            "MAC;IP;Máscara;Gateway;Versão;Modo;Método IP;Adaptador;Avisos\r\n"
            "02:00:0A:4D:40:0B;10.77.64.11;255.255.255.0;10.77.64.1;2.1;Servidor;Estático;"
            "lab0 (10.77.0.1);Endereço IP repetido: o Vorlane 02:00:0A:4E:00:0B informa o mesmo "
            "endereço.\r\n"
            "02:00:0A:4D:40:0C;10.77.0.1;255.255.255.0;10.77.64.1;2.1;Servidor;Estático;"
            "lab0 (10.77.0.1);Endereço IP igual ao deste computador.\r\n"
            "02:00:0A:4E:00:0B;10.77.64.11;255.255.255.0;10.78.0.1;2.1;Servidor;Estático;"
            "lab1 (10.78.0.1);Endereço IP repetido: o Vorlane 02:00:0A:4D:40:0B informa o mesmo "
            "endereço. | %1\r\n"
            "02:00:0A:4E:00:0C;192.168.5.7;255.255.255.0;10.78.0.1;2.1;Servidor;Estático;"
            "lab1 (10.78.0.1);%1\r\n"
            "02:00:0A:4E:00:0D;10.78.0.13;255.255.255.0;10.78.0.1;2.1;Servidor;Estático;"
            "lab1 (10.78.0.1);\r\n")
            .arg(OutsideOffice);
    // The file starts with the UTF-8 byte order mark, then the rows in UTF-8.
    QCOMPARE(saved.readAll(), QByteArray("\xEF\xBB\xBF") + rows.toUtf8());
    QVERIFY(m_services->infos.isEmpty());
}

QTEST_MAIN(AdaptersLabTest)
#include "tst_adapters_lab.moc"
