// The status window as the user meets it: its controls and places, the modal display
// over a disabled owner, and the Close button as the only way out.
#include "StatusRecorder.h"
#include "status/LabelTextFit.h"
#include "status/StatusWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace vorlane;
using vorlane::test::StatusRecorder;

// Widgets need a QApplication, so this suite uses QTEST_MAIN where the logic suites get by without
// a GUI.
class TestStatusWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsAndPlaces();
    void textsShowWhole_data();
    void textsShowWhole();
    void fitKeepsWrapsOrShrinks_data();
    void fitKeepsWrapsOrShrinks();
    void barShowsScaledAndEmptyLengths();
    void closeIsTheOnlyWayOut();
    void runningSearchHasNoCloseButton();
};

// Equal minimum and maximum sizes fix the window at 311 by 85, and the title bar keeps neither
// close, minimize, maximize nor system menu.
void TestStatusWindow::controlsAndPlaces()
{
    SessionState session;
    OperationStatus status(session);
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
    // The button's rectangle lies inside the panel's (x 104 to 209 within 8 to 305, y 48 to 73
    // within 48 to 81); the tests below expect only one of the two on show at a time.
    QCOMPARE(button->geometry(), QRect(104, 48, 105, 25));
    QCOMPARE(button->text(), QStringLiteral("Close"));
    // As the default button, the Close button is the one that Return would press when it is shown.
    QVERIFY(button->isDefault());

    auto *panel = window.findChild<QFrame *>(QStringLiteral("frameProgress"));
    QVERIFY(panel);
    QCOMPARE(panel->geometry(), QRect(8, 48, 297, 33));
    QVERIFY(panel->autoFillBackground());
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::white));

    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("ProgressFile"));
    QVERIFY(bar);
    QCOMPARE(bar->parentWidget(), panel);
    // The bar's geometry is in the panel's coordinates, since it is the panel's child.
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

void TestStatusWindow::textsShowWhole_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("nextRowIndex");
    // The "design" row runs no step at all and expects the text the window starts with; "written"
    // uses ShowMsg because WriteDone finishes there at once.
    QTest::addColumn<QString>("step"); // "", "ShowMsg" or "CloseWindow"
    QTest::addColumn<QString>("text");

    QTest::newRow("design") << int(OperationState::Idle) << 1 << ""
                            << "Waiting ...";
    QTest::newRow("searching") << int(OperationState::Searching) << 1 << "ShowMsg"
                               << "Processando ... ";
    QTest::newRow("writing") << int(OperationState::Writing) << 1 << "ShowMsg"
                             << "Processando ...";
    QTest::newRow("upload done") << int(OperationState::UploadDone) << 1 << "ShowMsg"
                                 << "Aguardando ...";
    QTest::newRow("idle") << int(OperationState::Idle) << 1 << "ShowMsg"
                          << "Estado inválido";
    QTest::newRow("no boards") << int(OperationState::Searching) << 1 << "CloseWindow"
                               << "Procura sem resultados";
    QTest::newRow("boards") << int(OperationState::Searching) << 2 << "CloseWindow"
                            << "Procura completa";
    QTest::newRow("not written") << int(OperationState::Writing) << 1 << "CloseWindow"
                                 << "Falha ao gravar";
    QTest::newRow("written") << int(OperationState::WriteDone) << 1 << "ShowMsg"
                             << "Gravação completa";
    QTest::newRow("upload failed") << int(OperationState::Uploading) << 1 << "CloseWindow"
                                   << "Falha ao carregar firmware";
    QTest::newRow("uploaded") << int(OperationState::UploadDone) << 1 << "CloseWindow"
                              << "Carregamento de firmware completo";
}

// Every text lies whole inside lblTxt with the fonts of this machine: drawn as the label
// draws it, but unclipped on a larger canvas, no ink falls outside the label's place. A text that
// fits on one line keeps the label's own size.
void TestStatusWindow::textsShowWhole()
{
    QFETCH(int, state);
    QFETCH(int, nextRowIndex);
    QFETCH(QString, step);
    QFETCH(QString, text);

    SessionState session;
    session.operationState = static_cast<OperationState>(state);
    session.nextRowIndex = std::int16_t(nextRowIndex);
    OperationStatus status(session);
    StatusWindow window(status);
    // designFont is the label's font set back to 14.25 pt, because the window may have shrunk the
    // label's font to fit the text.
    QFont designFont = window.lblTxt()->font();
    designFont.setPointSizeF(14.25);
    if (step == QLatin1String("ShowMsg"))
        window.status().ShowMsg();
    else if (step == QLatin1String("CloseWindow"))
        window.status().CloseWindow();
    QLabel *label = window.lblTxt();
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().family(), QStringLiteral("Arial Black"));
    QVERIFY(label->font().bold());

    const QSize place = label->contentsRect().size();
    QCOMPARE(place, QSize(297, 33));
    // Only a text that fits on one line at the design size is held to the design size without
    // wrapping; longer texts may wrap or shrink.
    if (QFontMetricsF(designFont).horizontalAdvance(text) <= place.width()) {
        QCOMPARE(label->font().pointSizeF(), 14.25);
        QVERIFY(!label->wordWrap());
    }

    const int margin = 60;
    // With a 60-pixel margin the canvas is 417 by 153 for the label's 297 by 33, so ink that would
    // spill past the label lands on the canvas instead of being lost.
    QImage canvas(place + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(label->font());
        // visualAlignment resolves the alignment for the layout direction, and TextDontClip lets
        // drawItemText paint past the given rectangle, so overflow shows up as ink outside it.
        const int flags =
            int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
            (label->wordWrap() ? int(Qt::TextWordWrap) : 0) | int(Qt::TextDontClip);
        QPalette palette;
        palette.setColor(QPalette::WindowText, Qt::black);
        label->style()->drawItemText(&painter, QRect(QPoint(margin, margin), place), flags, palette,
                                     true, text, QPalette::WindowText);
    }
    const QRect inside(QPoint(margin, margin), place);
    int inkInside = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // Any pixel that is not pure white counts as ink; one outside the label's rectangle
            // fails with its position relative to the label, the font size and whether the text
            // wrapped.
            if (canvas.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            if (!inside.contains(x, y))
                QFAIL(qPrintable(QStringLiteral("ink at %1,%2 outside the label (%3 pt, %4)")
                                     .arg(x - margin)
                                     .arg(y - margin)
                                     .arg(label->font().pointSizeF())
                                     .arg(label->wordWrap() ? QStringLiteral("wrapped")
                                                            : QStringLiteral("one line"))));
            ++inkInside;
        }
    }
    // Some ink must fall inside as well, so a text that draws nothing cannot pass.
    QVERIFY(inkInside > 0);
}

void TestStatusWindow::fitKeepsWrapsOrShrinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QString>("expected"); // "kept", "wrapped" or "shrunk"

    const QString longText = QStringLiteral("Carregamento de firmware completo");
    // Heights of 33 and 60 pixels decide whether a second line has room; a single word in 80
    // pixels cannot wrap and must shrink.
    QTest::newRow("short text") << QStringLiteral("Falha ao gravar") << QSize(297, 33) << "kept";
    QTest::newRow("two lines have room") << longText << QSize(297, 60) << "wrapped";
    QTest::newRow("two lines overflow") << longText << QSize(297, 33) << "shrunk";
    QTest::newRow("one word too wide")
        << QStringLiteral("Carregamento") << QSize(80, 60) << "shrunk";
}

// The label's font stays where the text fits on one line; a wider text wraps at its
// blanks; only when two lines overflow as well does the size come down, and then no
// further than needed.
void TestStatusWindow::fitKeepsWrapsOrShrinks()
{
    QFETCH(QString, text);
    QFETCH(QSize, area);
    QFETCH(QString, expected);

    QFont font(QStringLiteral("Arial Black"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    const LabelTextFit fit = fitLabelText(font, text, area);
    // Whatever the fit does, it keeps the family and the bold weight and changes only the size and
    // the wrap.
    QCOMPARE(fit.font.family(), font.family());
    QVERIFY(fit.font.bold());
    if (expected == QLatin1String("kept") || expected == QLatin1String("wrapped")) {
        QCOMPARE(fit.font.pointSizeF(), 14.25);
        QCOMPARE(fit.wordWrap, expected == QLatin1String("wrapped"));
        return;
    }
    QVERIFY(fit.font.pointSizeF() < 14.25);
    const QFontMetricsF metrics(fit.font);
    // The shrunk text is laid out with the wrap the fit chose and must fit the area both in width
    // and in height.
    const QRectF laidOut =
        metrics.boundingRect(QRectF(QPointF(), QSizeF(area)),
                             Qt::AlignCenter | (fit.wordWrap ? Qt::TextWordWrap : 0), text);
    QVERIFY(laidOut.width() <= area.width() && laidOut.height() <= area.height());
    // A quarter point more would overflow.
    QFont larger = fit.font;
    larger.setPointSizeF(fit.font.pointSizeF() + 0.25);
    // The quarter-point check measures the text on one line, so a size 0.25 pt larger must be
    // wider than the area.
    QVERIFY(QFontMetricsF(larger).horizontalAdvance(text) > area.width());
}

void TestStatusWindow::barShowsScaledAndEmptyLengths()
{
    SessionState session;
    OperationStatus status(session);
    StatusWindow window(status);
    QProgressBar *bar = window.ProgressFile();
    window.status().setProgressRange(0xFFFFFFFFLL);
    window.status().setProgressValue(0xFFFFFFFFLL);
    // A maximum of 0xFFFFFFFF is scaled for the int bar, so a full value must still reach the
    // bar's maximum and half of it must land strictly between.
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(bar->maximum() > 0);
    window.status().setProgressValue(0x7FFFFFFFLL);
    QVERIFY(bar->value() > 0 && bar->value() < bar->maximum());

    // An empty file: a full bar, not a busy indicator.
    window.status().setProgressRange(0);
    // QProgressBar shows a busy indicator when minimum and maximum are both 0, so an empty file is
    // shown as 1 of 1.
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(bar->value(), 1);
}

void TestStatusWindow::closeIsTheOnlyWayOut()
{
    QWidget owner;
    owner.setGeometry(100, 80, 582, 482);
    owner.show();
    SessionState session;
    session.operationState = OperationState::WriteDone;

    bool checked = false;
    // ShowMsgWindow does not return until the window is closed, so the checks run from a
    // zero-delay timer that fires inside the window's modal loop.
    QTimer::singleShot(0, &owner, [&] {
        auto *shown = qobject_cast<StatusWindow *>(QApplication::activeModalWidget());
        // A failing QVERIFY only returns from this lambda; checked then stays false, the guard
        // ends the window, and the check after ShowMsgWindow reports the failure.
        QVERIFY(shown);
        StatusWindow &window = *shown;
        checked = true;
        QVERIFY(!owner.isEnabled());
        QVERIFY(window.isVisible());
        QVERIFY(window.isModal());
        // The window must open centred on its owner, within 2 pixels summed over both axes.
        QVERIFY((window.geometry().center() - owner.geometry().center()).manhattanLength() <= 2);
        QCOMPARE(QApplication::activeModalWidget(), &window);
        QVERIFY(window.cmdOK()->isVisible());
        QVERIFY(window.cmdOK()->isEnabled());
        QVERIFY(!window.frameProgress()->isVisible());
        QCOMPARE(window.lblTxt()->text(), QStringLiteral("Gravação completa"));

        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        // close() returns false because the window ignores the close event, and Escape is refused
        // as well.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCloseEvent event;
        QApplication::sendEvent(&window, &event);
        QVERIFY(!event.isAccepted());
        QVERIFY(window.isVisible());
        QCOMPARE(session.operationState, OperationState::WriteDone);

        QTest::mouseClick(window.cmdOK(), Qt::LeftButton);
    });
    // The guard ends the window through CloseWindow and cmdOK_Click if the checks stopped before
    // the click, so a failure cannot leave the test stuck in the modal loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &guard, [] {
        if (auto *modal = qobject_cast<StatusWindow *>(QApplication::activeModalWidget())) {
            modal->status().CloseWindow();
            modal->status().cmdOK_Click();
        }
    });
    guard.start(5000);
    OperationStatus status(session);
    status.ShowMsg();
    ShowMsgWindow(&owner, status);
    // A guard that is still active shows that the click, not the guard, ended the window.
    QVERIFY(guard.isActive());
    QVERIFY(checked);
    QCOMPARE(session.operationState, OperationState::Idle);
    QVERIFY(owner.isEnabled());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestStatusWindow::runningSearchHasNoCloseButton()
{
    QWidget owner;
    owner.show();
    SessionState session;
    session.operationState = OperationState::Searching;
    session.nextRowIndex = 1;
    // The driver gets the running status and a way to press Close; its run fields are checked once
    // ShowMsgWindow has returned.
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
        QCOMPARE(session.operationState, OperationState::Searching);
        runningChecked = true;
    });
    OperationStatus status(session);
    status.ShowMsg();
    ShowMsgWindow(&owner, status);
    QVERIFY(runningChecked);
    QVERIFY(driver.run.opened);
    QVERIFY(!driver.run.timedOut);
    QVERIFY(!ownerWasEnabled);
    // Exactly two texts: the running one and the outcome, which comes no earlier than 950 ms, the
    // 1000 ms interval less some timer slack.
    QCOMPARE(driver.run.texts, (QStringList{QStringLiteral("Processando ... "),
                                            QStringLiteral("Procura sem resultados")}));
    QVERIFY(driver.run.millisecondsToOutcome >= 950);
    QCOMPARE(session.operationState, OperationState::Idle);
    QVERIFY(owner.isEnabled());
}

QTEST_MAIN(TestStatusWindow)
#include "tst_statuswindow.moc"
