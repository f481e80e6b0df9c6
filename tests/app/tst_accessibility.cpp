/*
 * Checks what a screen reader gets from the main window and the status window through Qt's
 * accessibility layer: roles, names, descriptions, tab order and spoken outcomes. initTestCase
 * turns accessibility on once for the run, so interfaces are made and events are sent. init builds
 * a fresh MainWindow with FakeServices before each test, and cleanup removes the event handler,
 * then the window, then the fakes. The data-driven tests compare each accessible name with the
 * caption of the label or frame that should supply it, so a changed caption fails here too. Events
 * are gathered by a free function into a file-level list, because installUpdateHandler takes a
 * plain function pointer.
 */
#include "BoardSimProcess.h"
#include "FakeServices.h"
#include "FontNames.h"
#include "LabGuard.h"
#include "StatusWindowCloser.h"
#include "app/AccessibleNames.h"
#include "app/MainWindow.h"
#include "protocol/Messages.h"
#include "status/StatusWindow.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace vorlane;
using vorlane::test::BoardSimProcess;
using vorlane::test::FakeServices;
using vorlane::test::StatusWindowCloser;

namespace {

// A caption as a label, a frame or a list header shows it, without trailing blanks.
QString captionOf(const QWidget *widget)
{
    // A null widget, or any type other than these three, gives an empty text, which then fails any
    // comparison with a non-empty name.
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *frame = qobject_cast<const QGroupBox *>(widget))
        text = frame->title();
    else if (const auto *list = qobject_cast<const QTreeWidget *>(widget))
        text = list->headerItem()->text(0);
    // Only spaces, and only trailing ones, are removed: "Porta " compares equal to "Porta", but a
    // trailing colon such as in "Domínio:" stays part of the caption.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QString accessibleText(QObject *object, QAccessible::Text what)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    // A missing interface gives a marker text rather than an empty string, so a failed comparison
    // shows that there was no interface instead of looking like an empty name.
    return iface ? iface->text(what) : QStringLiteral("<no interface>");
}

// A toolbar button is known by its action's key, any other control by its objectName.
QString controlName(const QWidget *widget)
{
    // Checking the default action first lets tabTo and the tab-order lists name toolbar buttons by
    // the action keys of toolbarButtons_data, such as "SearchBoard".
    if (const auto *button = qobject_cast<const QToolButton *>(widget);
        button && button->defaultAction())
        return button->defaultAction()->objectName();
    // With no focused control the name is empty, which matches no expected entry, so tabTo keeps
    // pressing Tab.
    return widget ? widget->objectName() : QString();
}

// The texts are copied when the event arrives, since the interface can report different texts
// later, for example once the status window finishes.
struct SeenEvent
{
    QAccessible::Event type;
    QObject *object;
    QString name;
    QString description;
};
// This list lives at file scope because the handler is a plain function; only outcomeIsAnnounced
// clears it, just before it installs the handler.
QList<SeenEvent> seenEvents;

void recordEvent(QAccessibleEvent *event)
{
    // An event without an interface is still recorded with its type and object, but with empty
    // name and description.
    QAccessibleInterface *iface = event->accessibleInterface();
    seenEvents.append({event->type(), event->object(),
                       iface ? iface->text(QAccessible::Name) : QString(),
                       iface ? iface->text(QAccessible::Description) : QString()});
}

} // namespace

// Each slot runs against the fresh MainWindow from init; controls are found by objectName anywhere
// below it.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowIsAWindow();
    void inputNames_data();
    void inputNames();
    void noInputWithoutAName();
    void toolbarButtons_data();
    void toolbarButtons();
    void tabOrderFollowsEachTab_data();
    void tabOrderFollowsEachTab();
    void outcomeIsAnnounced_data();
    void outcomeIsAnnounced();
    void searchChooseAndWriteByKeyboard();

private:
    template <typename T> T *child(const QString &name) const
    {
        // findChild searches the whole tree below the window and returns null for an unknown name.
        return m_window->findChild<T *>(name);
    }
    bool activate();
    // Presses a key where the keyboard's input goes: the focused control.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Presses Tab until the focus is on the named control; false after a whole round.
    bool tabTo(const QString &name);

    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<FakeServices> m_services;
};

void AccessibilityTest::initTestCase()
{
    vorlane::test::mapWindowsFontNames();
    // As when a screen reader listens: Qt then sends its accessibility events, and
    // interfaces are made (and kept) as the windows are built.
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void AccessibilityTest::init()
{
    // Every test passes through init, so this guard applies to all of the class's tests.
    VORLANE_REQUIRE_LAB();
    m_window = std::make_unique<MainWindow>();
    // Installs an exit handler that does nothing.
    m_window->setExitHandler([] {});
    // Informations from the fakes; the status in the real window.
    m_services = std::make_unique<FakeServices>();
    m_services->statusWindows = &m_window->windowServices();
    m_window->setServices(m_services->services());
    // The lambda holds a raw pointer to the fakes, which is why cleanup destroys the window before
    // them.
    m_window->setReplyFailureHandler(
        [services = m_services.get()](const QString &d) { services->showReplyFailure(d); });
    m_window->load({.showSplash = false});
}

void AccessibilityTest::cleanup()
{
    // Removed first so that the window's teardown records nothing, and also here because
    // outcomeIsAnnounced can fail before its own removal.
    QAccessible::installUpdateHandler(nullptr);
    m_window.reset();
    m_services.reset();
}

bool AccessibilityTest::activate()
{
    m_window->show();
    m_window->activateWindow();
    // True only once the window is reported active, so later key clicks reach this window's
    // focused control.
    return QTest::qWaitForWindowActive(m_window.get());
}

void AccessibilityTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    // On failure QVERIFY2 records it and returns from press alone; the caller goes on, but the
    // test is already marked failed.
    QVERIFY2(focus, "no control has the keyboard focus");
    QTest::keyClick(focus, key, modifiers);
}

bool AccessibilityTest::tabTo(const QString &name)
{
    // The focus is checked before each press, so a control that already has the focus needs no
    // key; at most 60 presses are made.
    for (int i = 0; i < 60; ++i) {
        if (controlName(QApplication::focusWidget()) == name)
            return true;
        press(Qt::Key_Tab);
    }
    return false;
}

void AccessibilityTest::mainWindowIsAWindow()
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_window.get());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Window);
    // The accessible name is the window's title, which is what a screen reader reads for the
    // window.
    QCOMPARE(iface->text(QAccessible::Name), m_window->windowTitle());
    // Still the window's own controls below it.
    QVERIFY(iface->childCount() > 10);
}

void AccessibilityTest::inputNames_data()
{
    // control, the expected name and the control whose caption it is (none: the name says
    // what an unlabelled control is), the expected description and whose caption it is.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameFrom");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("descriptionFrom");
    // description defaults to empty, and inputNames always compares it, so such a row requires an
    // empty accessible description rather than skipping the check.
    const auto row = [](const char *control, const char *name, const char *nameFrom,
                        const char *description = "", const char *descriptionFrom = "") {
        QTest::newRow(control) << QString::fromLatin1(control) << QString::fromUtf8(name)
                               << QString::fromLatin1(nameFrom) << QString::fromUtf8(description)
                               << QString::fromLatin1(descriptionFrom);
    };
    row("txtVersion", "Versão", "Label5");
    // An empty nameFrom skips the caption check; the name must come from the control's own
    // accessible name.
    row("txtConnect", "Estado da conexão", "");
    row("ListBoards", "Board list", "ListBoards");
    row("txtDirectIP", "Endereço IP da procura direta", "");
    row("txtIP", "IP Local", "Label1");
    // Both "Porta" boxes share a name; the caption of the address they belong to, given as the
    // description, tells them apart (see txtServerPort).
    row("txtPort", "Porta", "Label13", "IP Local", "Label1");
    row("txtSubnet", "Subrede", "Label3");
    row("txtGW", "Gateway", "Label4");
    row("txtID", "PPPoE ID", "Label24");
    // An empty descriptionFrom with a non-empty description means the description is set directly,
    // not copied from any caption.
    row("txtPass", "Senha", "Label26", "PPPoE", "");
    row("txtServerIP", "Servidor IP", "Label10");
    row("txtServerPort", "Porta", "Label14", "Servidor IP", "Label10");
    row("txt_DNS_ServerIP", "IP do servidor DNS:", "Label15");
    row("txtServer_Domain", "Domínio:", "Label18");
    row("cboSpeed", "Velocidade", "Label6");
    row("cboDataBits", "Data Bit", "Label9");
    row("cboParity", "Paridade", "Label8");
    row("cboStopBits", "Stop Bit", "Label7");
    row("cboFlow", "Fluxo", "Label2");
    row("txtITime", "Tempo de inatividade", "Label12");
    row("txtDTime", "Tempo", "Label16");
    row("txtDSize", "Tamanho", "Label17");
    row("txtDChar", "Char", "Label19");
    row("txtTCPPass", "Senha", "Label27", "Senha (Servidor TCP)", "Frame5");
    // The three code boxes share one name and one description, both from captions.
    row("TextSCfg_0", "Código", "Label22", "Configuração Serial", "Frame3");
    row("TextSCfg_1", "Código", "Label22", "Configuração Serial", "Frame3");
    row("TextSCfg_2", "Código", "Label22", "Configuração Serial", "Frame3");
}

void AccessibilityTest::inputNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, nameFrom);
    QFETCH(QString, description);
    QFETCH(QString, descriptionFrom);
    auto *widget = child<QWidget>(control);
    QVERIFY(widget);
    // The caption is compared first, so a changed label fails as a caption mismatch before the
    // accessible name is compared.
    if (!nameFrom.isEmpty())
        QCOMPARE(captionOf(child<QWidget>(nameFrom)), name);
    if (!descriptionFrom.isEmpty())
        QCOMPARE(captionOf(child<QWidget>(descriptionFrom)), description);

    QCOMPARE(accessibleText(widget, QAccessible::Name), name);
    QCOMPARE(accessibleText(widget, QAccessible::Description), description);
    // Disabled or not, the name is the same.
    widget->setEnabled(!widget->isEnabled());
    QCOMPARE(accessibleText(widget, QAccessible::Name), name);
}

void AccessibilityTest::noInputWithoutAName()
{
    // Each entry of the name table must name an existing control, so a stale entry fails here.
    for (const AccessibleName &entry : accessibleNames())
        QVERIFY2(child<QWidget>(QString::fromLatin1(entry.control)), entry.control);

    int inputs = 0;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        // Qt's own parts: the toolbar's extension and the tab strip's scroll arrows.
        if (widget->window() != m_window.get() || widget->objectName().startsWith(u"qt_") ||
            qobject_cast<QTabBar *>(widget->parentWidget()))
            continue;
        // A list's header is part of the list.
        const bool input =
            qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) ||
            qobject_cast<QAbstractButton *>(widget) ||
            (qobject_cast<QAbstractItemView *>(widget) && !qobject_cast<QHeaderView *>(widget));
        if (!input)
            continue;
        ++inputs;
        QVERIFY2(!accessibleText(widget, QAccessible::Name).isEmpty(),
                 qPrintable(controlName(widget) + QLatin1Char(' ') +
                            QLatin1String(widget->metaObject()->className())));
    }
    // 27 boxes and lists, 12 check boxes and option buttons, 6 toolbar buttons.
    QCOMPARE(inputs, 45);
}

void AccessibilityTest::toolbarButtons_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    const auto row = [](const char *key, const char *caption, const char *tooltip) {
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromUtf8(caption)
                           << QString::fromUtf8(tooltip);
    };
    row("SearchBoard", "Procurar", "Procurar Vorlane");
    row("SettingBoard", "Gravar", "Gravar configurações no Vorlane");
    row("Upload", "Firmware", "Atualização de Firmware");
    row("ping", "Ping", "Comando de Ping");
    row("firewall", "Firewall", "Configurações de Firewall do Windows");
    row("Exit", "Sair", "Sair do programa");
}

void AccessibilityTest::toolbarButtons()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    auto *toolbar = child<QToolBar>(QStringLiteral("Toolbar1"));
    QAction *action = toolbar->findChild<QAction *>(key);
    QVERIFY(action);
    // widgetForAction gives the button the toolbar made for the action; the accessibility checks
    // run on that button.
    QWidget *button = toolbar->widgetForAction(action);
    QVERIFY(button);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), caption);
    QCOMPARE(iface->text(QAccessible::Description), tooltip);
    // This is a bit test: any policy that includes Tab focus, such as StrongFocus, passes.
    QVERIFY(button->focusPolicy() & Qt::TabFocus);
}

void AccessibilityTest::tabOrderFollowsEachTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("order");
    const QStringList toolbar{QStringLiteral("SearchBoard"), QStringLiteral("SettingBoard"),
                              QStringLiteral("Upload"),      QStringLiteral("ping"),
                              QStringLiteral("firewall"),    QStringLiteral("Exit")};
    // From the tab strip, once round the window; disabled controls are passed by.
    const auto round = [&](const QStringList &tabControls) {
        // Each round starts and ends on TabStrip1, so the expected order also proves that the
        // chain wraps back to the tab strip.
        return QStringList{QStringLiteral("TabStrip1")} + tabControls +
               QStringList{QStringLiteral("chkDirect"), QStringLiteral("txtDirectIP")} + toolbar +
               QStringList{QStringLiteral("chkDebug"), QStringLiteral("ListBoards"),
                           QStringLiteral("TabStrip1")};
    };
    // Tab enters an option group once, at its first button; the arrow keys move within it.
    const auto network = [](const QStringList &off) {
        // The full network tab chain; callers pass the controls that are disabled in their case.
        QStringList order{QStringLiteral("Option1"),
                          QStringLiteral("txtIP"),
                          QStringLiteral("txtPort"),
                          QStringLiteral("txtSubnet"),
                          QStringLiteral("txtGW"),
                          QStringLiteral("txtID"),
                          QStringLiteral("txtPass"),
                          QStringLiteral("txtServerIP"),
                          QStringLiteral("txtServerPort"),
                          QStringLiteral("optClientMode_0"),
                          QStringLiteral("chkUDPMode"),
                          QStringLiteral("ChkDNS"),
                          QStringLiteral("txt_DNS_ServerIP"),
                          QStringLiteral("txtServer_Domain")};
        for (const QString &name : off)
            order.removeOne(name);
        return order;
    };
    // At start-up the PPPoE and DNS boxes are passed by.
    const QStringList atStart =
        network({QStringLiteral("txtID"), QStringLiteral("txtPass"),
                 QStringLiteral("txt_DNS_ServerIP"), QStringLiteral("txtServer_Domain")});
    // With PPPoE and DNS ticked, the static address boxes and the server IP are passed by instead,
    // while both port boxes stay.
    const QStringList pppoeDns = network({QStringLiteral("txtIP"), QStringLiteral("txtSubnet"),
                                          QStringLiteral("txtGW"), QStringLiteral("txtServerIP")});

    QTest::newRow("Rede at start-up") << 0 << QStringList{} << round(atStart);
    QTest::newRow("Rede, PPPoE and DNS")
        << 0 << QStringList{QStringLiteral("Option3"), QStringLiteral("ChkDNS")} << round(pppoeDns);
    QTest::newRow("Serial") << 1 << QStringList{}
                            << round({QStringLiteral("cboSpeed"), QStringLiteral("cboDataBits"),
                                      QStringLiteral("cboParity"), QStringLiteral("cboStopBits"),
                                      QStringLiteral("cboFlow")});
    // Only this row ticks chkDirect, so only here does txtDirectIP stay in the expected round.
    QTest::newRow("Opções") << 2 << QStringList{QStringLiteral("chkDirect")}
                            << round({QStringLiteral("txtITime"), QStringLiteral("txtDTime"),
                                      QStringLiteral("txtDSize"), QStringLiteral("txtDChar"),
                                      QStringLiteral("chkTCPPass"), QStringLiteral("txtTCPPass"),
                                      QStringLiteral("CheckSCfg"), QStringLiteral("TextSCfg_0"),
                                      QStringLiteral("TextSCfg_1"), QStringLiteral("TextSCfg_2")});
}

void AccessibilityTest::tabOrderFollowsEachTab()
{
    QFETCH(int, tab);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, order);
    // Ticking happens before the window is shown, so the chain walked below already reflects the
    // enabled and disabled controls.
    for (const QString &name : ticked)
        child<QAbstractButton>(name)->setChecked(true);
    // The direct-search box is passed by unless its check box is ticked.
    if (!ticked.contains(QStringLiteral("chkDirect")))
        order.removeOne(QStringLiteral("txtDirectIP"));
    QVERIFY(activate());
    auto *tabs = child<QTabBar>(QStringLiteral("TabStrip1"));
    // The tab is chosen before the focus is given, so the chain walked is the chosen tab's.
    tabs->setCurrentIndex(tab);
    tabs->setFocus(Qt::TabFocusReason);
    // Focus arrives through the event loop, so it is polled rather than checked once.
    QTRY_VERIFY(tabs->hasFocus());

    QStringList seen{controlName(QApplication::focusWidget())};
    // seen starts with the tab strip, so order.size() - 1 presses are made; for "Serial" the round
    // has 17 entries, 16 without txtDirectIP, hence 15 presses.
    while (seen.size() < order.size()) {
        press(Qt::Key_Tab);
        seen << controlName(QApplication::focusWidget());
    }
    QCOMPARE(seen, order);
}

void AccessibilityTest::outcomeIsAnnounced_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("nextRowIndex");
    // Instead of starting the operation: a failed upload whose board then closes the
    // connection, so that the window runs again after an outcome.
    QTest::addColumn<bool>("closedAfterFailure");
    QTest::addColumn<QStringList>("outcomes");
    // The two search rows differ only in nextRowIndex, and the expected outcome follows it.
    QTest::newRow("search without boards") << int(OperationState::Searching) << 1 << false
                                           << QStringList{QStringLiteral("Procura sem resultados")};
    QTest::newRow("search with boards") << int(OperationState::Searching) << 3 << false
                                        << QStringList{QStringLiteral("Procura completa")};
    QTest::newRow("write not confirmed") << int(OperationState::Writing) << 1 << false
                                         << QStringList{QStringLiteral("Falha ao gravar")};
    // A window that opens already finished announces as well.
    QTest::newRow("write done at once") << int(OperationState::WriteDone) << 1 << false
                                        << QStringList{QStringLiteral("Gravação completa")};
    QTest::newRow("upload closed after a failure")
        << int(OperationState::Uploading) << 1 << true
        << QStringList{QStringLiteral("Falha ao carregar firmware"),
                       QStringLiteral("Carregamento de firmware completo")};
}

void AccessibilityTest::outcomeIsAnnounced()
{
    QFETCH(int, state);
    QFETCH(int, nextRowIndex);
    QFETCH(bool, closedAfterFailure);
    QFETCH(QStringList, outcomes);
    // The session, status and window are built directly, without the main window; the status holds
    // the session and the window shows the status.
    SessionState session;
    session.operationState = static_cast<OperationState>(state);
    session.nextRowIndex = static_cast<std::int16_t>(nextRowIndex);
    OperationStatus status(session);
    StatusWindow window(status);
    window.show();
    window.activateWindow();
    // The window must be active first, so its activation events come before the list is cleared
    // and are not recorded.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    seenEvents.clear();
    QAccessible::installUpdateHandler(recordEvent);

    // Only Alert events raised on the text label count; focus and other events are left out.
    const auto alerts = [&] {
        QStringList names;
        for (const SeenEvent &event : std::as_const(seenEvents)) {
            if (event.object == window.lblTxt() && event.type == QAccessible::Alert)
                names << event.name;
        }
        return names;
    };
    // Two calls in a row give two outcomes, expected in this order: the failure, then the
    // completion.
    if (closedAfterFailure) {
        window.status().CloseWindow();
        window.status().winsockUP_Close();
    } else {
        window.status().ShowMsg();
    }
    // An alert for each outcome; the working texts are not announced.
    QTRY_COMPARE_WITH_TIMEOUT(alerts(), outcomes, 3000);
    QVERIFY(window.status().isFinished());
    // A short extra wait gives a late extra alert the time to arrive and fail the exact comparison
    // below.
    QTest::qWait(50);
    // The handler is removed before the final comparison, so the list no longer grows while it is
    // read.
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(alerts(), outcomes);

    // Close takes the focus with the outcome as its description, which is read with it.
    QList<SeenEvent> closeFocused;
    for (const SeenEvent &event : std::as_const(seenEvents)) {
        if (event.object == window.cmdOK() && event.type == QAccessible::Focus)
            closeFocused << event;
    }
    QVERIFY(!closeFocused.isEmpty());
    QCOMPARE(closeFocused.first().name, QStringLiteral("Close"));
    // The first focus on Close carries the first outcome; its current description must be the
    // last, and in single-outcome rows both are the same.
    QCOMPARE(closeFocused.first().description, outcomes.first());
    QCOMPARE(accessibleText(window.cmdOK(), QAccessible::Description), outcomes.last());
}

void AccessibilityTest::searchChooseAndWriteByKeyboard()
{
    const QStringList ips = BoardSimProcess::labBoardIps();
    // Two board addresses are needed, one for each row.
    QVERIFY(ips.size() >= 2);
    BoardSimProcess sim;
    // The delay fixes the order of the rows: ips[1] first, ips[0] second.
    QVERIFY2(sim.start({QStringLiteral("--board"), ips[0] + QStringLiteral(",delay=100"),
                        QStringLiteral("--board"), ips[1]}),
             qPrintable(sim.errorString()));
    // With the delay on ips[0], the board at ips[1] answers first and takes row 0.
    const QString firstMac = BoardSimProcess::defaultMac(ips[1]);
    const QString secondMac = BoardSimProcess::defaultMac(ips[0]);
    QVERIFY(activate());
    auto *list = child<QTreeWidget>(QStringLiteral("ListBoards"));
    SessionState &session = m_window->session();

    // Search: Tab to "Procurar", Space; Enter on the status window's Close.
    QVERIFY(tabTo(QStringLiteral("SearchBoard")));
    {
        // The closer is made before the key press, because the status window opens during the
        // press.
        const StatusWindowCloser closer({}, StatusWindowCloser::Press::ReturnKey);
        press(Qt::Key_Space);
        QCOMPARE(closer.outcome(), QStringLiteral("Procura completa"));
    }
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(1)->text(0), secondMac);
    // After the search, the first row is taken without any key press.
    QCOMPARE(session.selectedBoardKey, firstMac);
    // The status window had the activation, so the main window is activated again before typing.
    QVERIFY(activate());

    // The arrow keys take the row they reach as a click does; Enter and Space take the
    // current row again, as a click on it does.
    auto *ipBox = child<QLineEdit>(QStringLiteral("txtIP"));
    QVERIFY(tabTo(QStringLiteral("ListBoards")));
    press(Qt::Key_Down);
    QCOMPARE(list->currentItem(), list->topLevelItem(1));
    QCOMPARE(session.selectedBoardKey, secondMac);
    // The IP box is filled from the board at the reached row: row 1 is the board at ips[0].
    QCOMPARE(ipBox->text(), ips[0]);
    ipBox->setText(QStringLiteral("1.2.3.4"));
    // Space takes the current row again, so the typed address is replaced by the board's own.
    press(Qt::Key_Space);
    QCOMPARE(session.selectedBoardKey, secondMac);
    QCOMPARE(ipBox->text(), ips[0]);
    press(Qt::Key_Up);
    QCOMPARE(session.selectedBoardKey, firstMac);
    QCOMPARE(ipBox->text(), ips[1]);
    ipBox->setText(QStringLiteral("1.2.3.4"));
    press(Qt::Key_Return);
    QCOMPARE(session.selectedBoardKey, firstMac);
    QCOMPARE(ipBox->text(), ips[1]);
    press(Qt::Key_Down);
    QCOMPARE(session.selectedBoardKey, secondMac);
    ipBox->setText(QStringLiteral("1.2.3.4"));
    // The keypad Enter is a separate key from Return and is checked on its own.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(session.selectedBoardKey, secondMac);
    QCOMPARE(ipBox->text(), ips[0]);
    QVERIFY(list->topLevelItem(1)->isSelected());
    // No information message was shown during selection.
    QVERIFY(m_services->infos.isEmpty());

    // Write: Tab on to "Gravar", Space; Enter on Close.
    const qsizetype from = sim.lines().size();
    QVERIFY(tabTo(QStringLiteral("SettingBoard")));
    {
        const StatusWindowCloser closer({}, StatusWindowCloser::Press::ReturnKey);
        press(Qt::Key_Space);
        QCOMPARE(closer.outcome(), QStringLiteral("Gravação completa"));
    }
    const auto sett = sim.waitForLog(
        BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("SETT")), 3000, from);
    QVERIFY(sett);
    const auto sent =
        BoardConfig::fromBytes(QByteArrayView(BoardSimProcess::bytes(*sett)).sliced(TagSize));
    QVERIFY(sent);
    // The written configuration is the one for the board chosen by keyboard, not the first row.
    QCOMPARE(sent->macText(), secondMac);
    // The second board took the settings, the first did not.
    QVERIFY(
        sim.waitForLog(BoardSimProcess::match(QStringLiteral("adopt"), {}, ips[0]), 3000, from));
    QVERIFY(sim.linesWhere(BoardSimProcess::match(QStringLiteral("adopt"), {}, ips[1])).isEmpty());
    // Closing the status window has put the operation state back to Idle.
    QCOMPARE(session.operationState.value(), OperationState::Idle);
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
