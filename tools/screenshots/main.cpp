// Takes the README's screenshots: the main window after a search with three simulated
// boards behind the first adapter and one behind the second (one picture per settings tab),
// a row's tooltip with a warning, the status window with its outcome, and the splash.
// Runs inside the test lab:
//   tools/lab/lab-run --board-ns 1=3 --board-ns 2=1 --
//   build/default/tools/screenshots/vorlane-screenshots docs/screenshots
// With --demo FIRMWARE RECEIVED-DIR OUTPUT-DIR it takes the demonstration lab's tour
// instead (DemoTour.h).

#include "BoardSimProcess.h"
#include "DemoTour.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "status/StatusWindow.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

using namespace vorlane;

namespace {

bool save(QWidget &widget, const QString &dir, const char *name)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    const bool ok = widget.grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// The window with a row's tooltip over it, as the screen shows them: the list is asked for
// the tooltip as a pause of the mouse over the row would.
bool saveRowToolTip(QWidget &window, int row, const QString &dir, const char *name)
{
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("ListBoards"));
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &hover);
    QWidget *tip = nullptr;
    for (int i = 0; i < 100 && !tip; ++i) {
        QTest::qWait(20);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        }
    }
    if (!tip) {
        std::fprintf(stderr, "no tooltip was shown\n");
        return false;
    }
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    const QRect tipRect(tip->mapToGlobal(QPoint(0, 0)) - origin, tip->size());
    const QRect canvas = window.rect().united(tipRect);
    QPixmap shot(canvas.size());
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(-canvas.topLeft(), window.grab());
    painter.drawPixmap(tipRect.topLeft() - canvas.topLeft(), tip->grab());
    painter.end();
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    const bool ok = shot.save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    tip->hide();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("LAB_NETNS") != 1 || argc < 2) {
        std::fprintf(stderr, "usage (inside the test lab): tools/lab/lab-run --board-ns 1=3 "
                             "--board-ns 2=1 -- vorlane-screenshots OUTPUT-DIR\n");
        return 2;
    }
    if (qstrcmp(argv[1], "--demo") == 0) {
        if (argc != 5) {
            std::fprintf(stderr, "usage: vorlane-screenshots --demo FIRMWARE RECEIVED-DIR "
                                 "OUTPUT-DIR\n");
            return 2;
        }
        return runDemoTour(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]));
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    const QStringList ips = test::BoardSimProcess::netBoardIps(1);
    const QStringList second = test::BoardSimProcess::netBoardIps(2);
    if (ips.size() < 3 || second.isEmpty()) {
        std::fprintf(stderr, "the lab needs three boards on network 1 and one on network 2 "
                             "(--board-ns 1=3 --board-ns 2=1)\n");
        return 2;
    }
    test::BoardSimProcess sim;
    sim.setNetwork(1);
    const QStringList args{
        QStringLiteral("--board"),
        ips[0] + QStringLiteral(",version=2.1,domain=scada.plant.local,server-ip=10.77.0.200,"
                                "server-port=502,tcp-pass-enable=1,tcp-pass=s3cret,"
                                "scfg=1,scfg-code=0A1B2C,speed=115200,mode=client"),
        QStringLiteral("--board"),
        ips[1] + QStringLiteral(",version=1.1,delay=30"),
        QStringLiteral("--board"),
        ips[2] + QStringLiteral(",version=2.0,delay=60")};
    if (!sim.start(args)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    // Behind the second adapter, a board still set to the first board's address.
    test::BoardSimProcess office;
    office.setNetwork(2);
    if (!office.start({QStringLiteral("--board"), second[0] + QStringLiteral(",ip=") + ips[0] +
                                                      QStringLiteral(",gw=10.77.0.1,delay=90")})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(office.errorString()));
        return 1;
    }

    MainWindow window;
    window.setExitHandler([] {});
    window.load({.showSplash = false});
    window.show();
    bool ok = QTest::qWaitForWindowExposed(&window);

    // The status window, once it shows its outcome: grabbed, then closed.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *status = qobject_cast<StatusWindow *>(QApplication::activeModalWidget());
        if (!status || !status->status().isFinished())
            return;
        poll.stop();
        ok = save(*status, dir, "status-window.png") && ok;
        QTest::mouseClick(status->cmdOK(), Qt::LeftButton);
    });
    poll.start(20);
    window.dispatch(QString::fromLatin1(MainWindow::KeySearch));

    auto *tabs = window.findChild<QTabBar *>(QStringLiteral("TabStrip1"));
    const char *names[] = {"main-window-network.png", "main-window-serial.png",
                           "main-window-options.png"};
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        QTest::qWait(50);
        ok = save(window, dir, names[i]) && ok;
    }
    tabs->setCurrentIndex(0);
    ok = saveRowToolTip(window, 3, dir, "board-tooltip-warning.png") && ok;

    SplashWindow splash;
    splash.show();
    ok = QTest::qWaitForWindowExposed(&splash) && ok;
    ok = save(splash, dir, "splash.png") && ok;
    return ok ? 0 : 1;
}
