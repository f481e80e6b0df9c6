// Takes the README's screenshots: the main window after a search with three simulated
// boards (one picture per settings tab), the status window with its outcome, and the splash.
// Runs inside the test lab:
//   tools/lab/lab-run --boards 3 -- build/default/tools/screenshots/vorlane-screenshots
//   docs/screenshots

#include "BoardSimProcess.h"
#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "status/StatusWindow.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace vorlane;

namespace {

// Grabs the widget's pixels and saves them under dir, with the image format taken from the name's
// suffix. Success and failure are both reported on stderr, and the result is returned so callers
// can combine it into ok.
bool save(QWidget &widget, const QString &dir, const char *name)
{
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    const bool ok = widget.grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // An unset LAB_NETNS reads as 0, so the program refuses to run unless the lab set it to
    // exactly 1 and an output directory was given.
    if (qEnvironmentVariableIntValue("LAB_NETNS") != 1 || argc < 2) {
        std::fprintf(stderr, "usage (inside the test lab): tools/lab/lab-run --boards 3 -- "
                             "vorlane-screenshots OUTPUT-DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    const QStringList ips = test::BoardSimProcess::labBoardIps();
    if (ips.size() < 3) {
        std::fprintf(stderr, "the lab needs three board addresses (--boards 3)\n");
        return 2;
    }
    test::BoardSimProcess sim;
    // The first board carries many settings so the tabs show filled fields; the other two differ
    // in version and delay.
    const QStringList args{
        QStringLiteral("--board"),
        ips[0] + QStringLiteral(",version=2.1,domain=scada.plant.local,server-ip=10.77.0.200,"
                                "server-port=502,tcp-pass-enable=1,tcp-pass=s3cret,"
                                "scfg=1,scfg-code=0A1B2C,speed=115200,mode=client"),
        QStringLiteral("--board"),
        ips[1] + QStringLiteral(",version=1.1,delay=30"),
        QStringLiteral("--board"),
        ips[2] + QStringLiteral(",version=2.0,delay=60")};
    // The simulator starts before the window so its boards can answer the search.
    if (!sim.start(args)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }

    MainWindow window;
    window.setExitHandler([] {});
    window.load({.showSplash = false});
    window.show();
    bool ok = QTest::qWaitForWindowExposed(&window);

    // The status window, once it shows its outcome: grabbed, then closed.
    QTimer poll;
    // The timer keeps firing inside the modal status window's own event loop. Every 20 ms it
    // checks for a finished status, grabs it once, then clicks OK so the dispatch below can go on.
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

    // After the search, each of the three settings tabs is photographed in turn.
    auto *tabs = window.findChild<QTabBar *>(QStringLiteral("TabStrip1"));
    const char *names[] = {"main-window-network.png", "main-window-serial.png",
                           "main-window-options.png"};
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        // The wait lets the newly chosen tab repaint before it is grabbed.
        QTest::qWait(50);
        ok = save(window, dir, names[i]) && ok;
    }
    tabs->setCurrentIndex(0);

    SplashWindow splash;
    splash.show();
    ok = QTest::qWaitForWindowExposed(&splash) && ok;
    ok = save(splash, dir, "splash.png") && ok;
    // The exit status is 0 only if the window showed and every picture was saved.
    return ok ? 0 : 1;
}
