// The status window as the user meets it: its controls and places, the modal display
// over a disabled owner, and the Close button as the only way out.
#include "StatusRecorder.h"
#include "status/StatusWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vorlane;
using vorlane::test::StatusRecorder;

class TestStatusWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsAndPlaces();
    void barShowsScaledAndEmptyLengths();
    void closeIsTheOnlyWayOut();
    void runningSearchHasNoCloseButton();
};

void TestStatusWindow::controlsAndPlaces()
{
    SessionState session;
    StatusSession status(session);
    StatusWindow window(status);
    QCOMPARE(window.objectName(), QStringLiteral("frmState"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Status Window"));
    QCOMPARE(window.minimumSize(), QSize(311, 85));
    QCOMPARE(window.maximumSize(), QSize(311, 85));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));

    QLabel *label = window.findChild<QLabel *>(QStringLiteral("lblTxt"));
    QVERIFY(label && label == window.lblTxt());
    QCOMPARE(label->geometry(), QRect(8, 8, 297, 33));
    QCOMPARE(label->text(), QStringLiteral("Waiting ..."));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(label->font().family(), QStringLiteral("Arial Black"));
    QCOMPARE(label->font().pointSizeF(), 14.25);
    QVERIFY(label->font().bold());
    QCOMPARE(label->cursor().shape(), Qt::WaitCursor);

    auto *button = window.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QVERIFY(button);
    QCOMPARE(button->geometry(), QRect(104, 48, 105, 25));
    QCOMPARE(button->text(), QStringLiteral("Close"));
    QVERIFY(button->isDefault());

    auto *panel = window.findChild<QFrame *>(QStringLiteral("frameProgress"));
    QVERIFY(panel);
    QCOMPARE(panel->geometry(), QRect(8, 48, 297, 33));
    QVERIFY(panel->autoFillBackground());
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::white));

    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("ProgressFile"));
    QVERIFY(bar);
    QCOMPARE(bar->parentWidget(), panel);
    QCOMPARE(bar->geometry(), QRect(8, 8, 281, 17));
    QCOMPARE(bar->toolTip(), QStringLiteral("Transfer File Progress Bar"));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 10);
    QCOMPARE(bar->value(), 0);

    // Loaded: the panel is on show and the button is not.
    window.show();
    QVERIFY(panel->isVisible());
    QVERIFY(!button->isVisible());
}

void TestStatusWindow::barShowsScaledAndEmptyLengths()
{
    SessionState session;
    StatusSession status(session);
    StatusWindow window(status);
    QProgressBar *bar = window.ProgressFile();
    window.status().setProgressRange(0xFFFFFFFFLL);
    window.status().setProgressValue(0xFFFFFFFFLL);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(bar->maximum() > 0);
    window.status().setProgressValue(0x7FFFFFFFLL);
    QVERIFY(bar->value() > 0 && bar->value() < bar->maximum());

    // An empty file: a full bar, not a busy indicator.
    window.status().setProgressRange(0);
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(bar->value(), 1);
}

void TestStatusWindow::closeIsTheOnlyWayOut()
{
    QWidget owner;
    owner.setGeometry(100, 80, 582, 482);
    owner.show();
    SessionState session;
    session.operationState = WriteDone;

    bool checked = false;
    QTimer::singleShot(0, &owner, [&] {
        auto *shown = qobject_cast<StatusWindow *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        StatusWindow &window = *shown;
        checked = true;
        QVERIFY(!owner.isEnabled());
        QVERIFY(window.isVisible());
        QVERIFY(window.isModal());
        QVERIFY((window.geometry().center() - owner.geometry().center()).manhattanLength() <= 2);
        QCOMPARE(QApplication::activeModalWidget(), &window);
        QVERIFY(window.cmdOK()->isVisible());
        QVERIFY(window.cmdOK()->isEnabled());
        QVERIFY(!window.frameProgress()->isVisible());
        QCOMPARE(window.lblTxt()->text(), QStringLiteral("Gravação completa"));

        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCloseEvent event;
        QApplication::sendEvent(&window, &event);
        QVERIFY(!event.isAccepted());
        QVERIFY(window.isVisible());
        QCOMPARE(session.operationState, WriteDone);

        QTest::mouseClick(window.cmdOK(), Qt::LeftButton);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &guard, [] {
        if (auto *modal = qobject_cast<StatusWindow *>(QApplication::activeModalWidget())) {
            modal->status().CloseWindow();
            modal->status().cmdOK_Click();
        }
    });
    guard.start(5000);
    StatusSession status(session);
    status.ShowMsg();
    ShowMsgWindow(&owner, status);
    QVERIFY(guard.isActive());
    QVERIFY(checked);
    QCOMPARE(session.operationState, Idle);
    QVERIFY(owner.isEnabled());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestStatusWindow::runningSearchHasNoCloseButton()
{
    QWidget owner;
    owner.show();
    SessionState session;
    session.operationState = Searching;
    session.nextRowIndex = 1;
    StatusRecorder driver(100, 5000);
    bool ownerWasEnabled = true;
    QTimer::singleShot(0, &owner, [&] {
        auto *window = qobject_cast<StatusWindow *>(QApplication::activeModalWidget());
        QVERIFY(window);
        ownerWasEnabled = owner.isEnabled();
        driver.attach(window->status(), [window] { window->cmdOK()->click(); });
    });
    bool runningChecked = false;
    // Look at the window once, while it runs, before the driver ends it.
    QTimer::singleShot(300, &owner, [&] {
        auto *window = qobject_cast<StatusWindow *>(QApplication::activeModalWidget());
        QVERIFY(window);
        QVERIFY(!window->cmdOK()->isVisible());
        QVERIFY(window->frameProgress()->isVisible());
        QVERIFY(window->ProgressFile()->value() > 0);
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(window->isVisible());
        QCOMPARE(session.operationState, Searching);
        runningChecked = true;
    });
    StatusSession status(session);
    status.ShowMsg();
    ShowMsgWindow(&owner, status);
    QVERIFY(runningChecked);
    QVERIFY(driver.run.opened);
    QVERIFY(!driver.run.timedOut);
    QVERIFY(!ownerWasEnabled);
    QCOMPARE(driver.run.texts, (QStringList{QStringLiteral("Processando ... "),
                                            QStringLiteral("Procura sem resultados")}));
    QVERIFY(driver.run.millisecondsToOutcome >= 950);
    QCOMPARE(session.operationState, Idle);
    QVERIFY(owner.isEnabled());
}

QTEST_MAIN(TestStatusWindow)
#include "tst_statuswindow.moc"
