// The monitor window, opened from the board list's context menu against boards that change
// and go silent while it is open.

#include "BoardSimProcess.h"
#include "FakeServices.h"
#include "LabGuard.h"
#include "app/BoardListMenu.h"
#include "app/MainWindow.h"
#include "app/MonitorLauncher.h"
#include "discovery/BoardDiscovery.h"
#include "monitor/MonitorDialog.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace Qt::StringLiterals;
using namespace vorlane;
using vorlane::test::BoardSimProcess;
using vorlane::test::FakeServices;

namespace {

// Alert events caught while the update handler is installed, kept as the sending object and its
// accessible name; the test clears it before installing the handler, so that only what the dialog
// announces while watching is counted.
QList<std::pair<QObject *, QString>> alerts;

// Only Alert events that carry an accessible interface are kept; every other accessibility update
// passes through unrecorded, so the exact comparison at the end sees nothing but announcements.
void recordAlert(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Alert && event->accessibleInterface())
        alerts.append({event->object(), event->accessibleInterface()->text(QAccessible::Name)});
}

QString mac(int i)
{
    // The MAC of lab board i, the key by which table rows and board list items are matched.
    return BoardSimProcess::labBoardMac(i);
}

} // namespace

class MonitorWindowLabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tableFollowsTheBoardsAndTheListTakesThem();

private:
    // The cell of the board's row; rows come in the order the boards answered first.
    QString cell(int board, int column) const
    {
        const WatchTable &table = m_window->monitoring().dialog()->table();
        for (int r = 0; r < table.rowCount(); ++r) {
            if (table.index(r, WatchTable::Mac).data().toString() == mac(board))
                return table.index(r, column).data().toString();
        }
        // A missing row yields this marker rather than an empty string, so a check for an empty
        // cell, as for board 2's last change, fails instead of passing when the row is absent.
        return u"(no row)"_s;
    }

    MainWindow *m_window = nullptr;
    BoardSimProcess m_sim;
    QTemporaryDir m_dir;
};

void MonitorWindowLabTest::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    // The platform accessibility is switched on so that the update handler installed later
    // receives the dialog's alert events.
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    // The journal file is placed in the run's temporary folder before the window is created.
    qputenv("VORLANE_JOURNAL", QFile::encodeName(m_dir.filePath(u"journal.sqlite"_s)));
}

// The window lists every board that answers, follows a change and a departure (told to
// screen readers), keeps the operation state idle, and leaves the board list with the boards
// it last saw.
void MonitorWindowLabTest::tableFollowsTheBoardsAndTheListTakesThem()
{
    const QString ip0 = BoardSimProcess::labBoardIp(0);
    // Three simulated boards: board 0 takes port 2001 and board 1 goes silent, both with at=1.5,
    // while board 2 stays as it starts.
    QVERIFY2(m_sim.start({u"--board"_s, ip0 + u",at=1.5:port=2001"_s, u"--board"_s,
                          BoardSimProcess::labBoardIp(1) + u",at=1.5:silent"_s, u"--board"_s,
                          BoardSimProcess::labBoardIp(2)}),
             qPrintable(m_sim.errorString()));
    auto window = std::make_unique<MainWindow>();
    m_window = window.get();
    window->setExitHandler([] {});
    FakeServices services;
    services.statusWindows = &window->windowServices();
    window->setServices(services.services());
    window->load({.showSplash = false});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->monitoring().setWatchSettings({300, 2, 40, 80});

    auto *list = window->findChild<QTreeWidget *>(u"ListBoards"_s);
    // A keyboard context menu event at (5, 5) in the list, with its global position mapped from
    // there, is delivered synchronously to open the board list menu.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            list->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(list, &event);
    QMenu *menu = window->boardListMenu().menu();
    QVERIFY(menu);
    // The monitor entry is expected to be the menu's last action.
    QAction *entry = menu->actions().constLast();
    QCOMPARE(entry->text(), u"Monitor..."_s);
    QVERIFY(entry->isEnabled());
    QVERIFY(!window->monitoring().dialog());
    entry->trigger();
    menu->close();
    // The dialog shows up only once the event loop runs after the trigger, hence the polling
    // check.
    QTRY_VERIFY(window->monitoring().dialog());
    MonitorDialog *dialog = window->monitoring().dialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->windowTitle(), u"Monitor de Vorlanes"_s);
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->size(), QSize(760, 520));
    QStringList headings;
    for (int c = 0; c < WatchTable::ColumnCount; ++c)
        headings << dialog->table().headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{u"MAC"_s, u"Tag"_s, u"Local"_s, u"IP"_s, u"Versão"_s,
                                    u"Estado"_s, u"Última mudança"_s}));

    alerts.clear();
    // Installed after the dialog is open, so that the alerts counted are the ones raised while the
    // boards are watched.
    QAccessible::installUpdateHandler(recordAlert);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->table().rowCount(), 3, 5000);
    QCOMPARE(window->session().operationState.value(), OperationState::Idle);
    // Board 1 went silent, so within 8 s its state must begin with the absence text.
    QTRY_VERIFY_WITH_TIMEOUT(cell(1, WatchTable::State).startsWith(u"Ausente"_s), 8000);
    // Board 0's port change fills in its last change time.
    QTRY_VERIFY_WITH_TIMEOUT(!cell(0, WatchTable::LastChange).isEmpty(), 8000);
    // Removed before the checks below, so that closing the dialog adds no alerts.
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(window->session().operationState.value(), OperationState::Idle);

    QCOMPARE(cell(0, WatchTable::Ip), ip0);
    QCOMPARE(cell(0, WatchTable::Version), u"2.1"_s);
    QCOMPARE(cell(0, WatchTable::State), u"Presente"_s);
    QVERIFY(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s)
                .match(cell(0, WatchTable::LastChange))
                .hasMatch());
    QVERIFY2(QRegularExpression(u"^Ausente desde \\d\\d:\\d\\d:\\d\\d$"_s)
                 .match(cell(1, WatchTable::State))
                 .hasMatch(),
             qPrintable(cell(1, WatchTable::State)));
    // Board 2 never changed, so its last change stays empty.
    QCOMPARE(cell(2, WatchTable::LastChange), QString());

    // Newest first: the change and the departure above the appearances.
    auto *events = dialog->findChild<QListWidget *>(u"listEvents"_s);
    QStringList kinds;
    for (int i = 0; i < events->count(); ++i)
        kinds << events->item(i)->text().section(u"  "_s, 1, 1);
    QCOMPARE(kinds.mid(2), QStringList(3, u"Apareceu"_s));
    // The change and the departure may come in either order, so the first two kinds are compared
    // as a set.
    QCOMPARE(QSet<QString>(kinds.cbegin(), kinds.cbegin() + 2),
             (QSet<QString>{u"Mudou"_s, u"Saiu"_s}));
    QVERIFY(events->item(static_cast<int>(kinds.indexOf(u"Mudou"_s)))
                ->text()
                .endsWith(u"Port: 4001 → 2001"_s));
    auto *last = dialog->findChild<QLabel *>(u"labelLast"_s);
    QCOMPARE(last->text(), u"Saiu: "_s + mac(1));
    // Exactly one alert, sent by the last-event label with the same text it shows.
    QCOMPARE(alerts, (QList<std::pair<QObject *, QString>>{{last, u"Saiu: "_s + mac(1)}}));

    QTest::mouseClick(dialog->findChild<QPushButton *>(u"buttonClose"_s), Qt::LeftButton);
    QTRY_VERIFY(!window->monitoring().dialog());
    // After the dialog closes the list holds only the two boards still answering, boards 0 and 2,
    // in either order.
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE((QSet<QString>{list->topLevelItem(0)->text(0), list->topLevelItem(1)->text(0)}),
             (QSet<QString>{mac(0), mac(2)}));
    QCOMPARE(window->discovery().collection().value(mac(0))->u16(BoardConfig::Field::Port), 2001);
    // Cleared before the window is destroyed with this function's scope, so that cell() is never
    // left holding a dangling pointer.
    m_window = nullptr;
}

QTEST_MAIN(MonitorWindowLabTest)
#include "tst_monitorwindow_lab.moc"
