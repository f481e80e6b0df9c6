#include "DemoTour.h"

#include "BoardSimProcess.h"
#include "app/InfoBox.h"
#include "app/MainWindow.h"
#include "firmware/FirmwareUpload.h"
#include "status/StatusWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

using namespace vorlane;

namespace {

// Runs a toolbar command; its status window is closed once the operation is finished and
// closeWhen (if any) holds, or after ten seconds. Returns the status window's outcome.
QString runCommand(MainWindow &window, const char *key, std::function<bool()> closeWhen = {})
{
    QString outcome;
    setStatusWindowHook([&](StatusWindow &status) {
        QElapsedTimer clock;
        clock.start();
        auto *poll = new QTimer(&status);
        QObject::connect(poll, &QTimer::timeout, &status, [&, clock, poll] {
            const bool ready = status.status().isFinished() && (!closeWhen || closeWhen());
            if (!ready && clock.elapsed() < 10000)
                return;
            poll->stop();
            outcome = status.lblTxt()->text();
            QTest::mouseClick(status.cmdOK(), Qt::LeftButton);
        });
        poll->start(20);
    });
    window.dispatch(QString::fromLatin1(key));
    setStatusWindowHook({});
    std::fprintf(stderr, "%s: \"%s\"\n", key, qPrintable(outcome));
    return outcome;
}

bool expect(bool ok, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

// Whether some file in dir holds exactly these bytes.
bool receivedIntact(const QString &dir, const QByteArray &bytes)
{
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
            return true;
    }
    return false;
}

} // namespace

int runDemoTour(const QString &firmwarePath, const QString &receivedDir, const QString &outputDir)
{
    const auto boards = test::BoardSimProcess::labBoardIps().size();
    QFile firmwareFile(firmwarePath);
    if (!firmwareFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(firmwarePath));
        return 2;
    }
    const QByteArray firmware = firmwareFile.readAll();
    setInfoHook([](const QString &prompt) {
        std::fprintf(stderr, "information box: %s\n", qPrintable(prompt));
    });

    MainWindow window;
    window.setExitHandler([] {});
    window.load({.showSplash = false});
    window.show();
    bool ok = QTest::qWaitForWindowExposed(&window);

    // The late board answers after 1.5 s, while the status window is still open.
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("ListBoards"));
    ok = expect(runCommand(window, MainWindow::KeySearch,
                           [&] { return list->topLevelItemCount() == boards; }) ==
                    QStringLiteral("Procura completa"),
                "search") &&
         ok;
    ok = expect(list->topLevelItemCount() == boards, "every demo board listed") && ok;
    QDir().mkpath(outputDir);
    const QString picture = outputDir + QStringLiteral("/main-window-demo.png");
    ok = expect(window.grab().save(picture), qPrintable(picture)) && ok;

    window.findChild<QLineEdit *>(QStringLiteral("txtServerPort"))->setText(QStringLiteral("2101"));
    ok = expect(runCommand(window, MainWindow::KeyWrite) == QStringLiteral("Gravação completa"),
                "write") &&
         ok;

    // The upload pings the board first, for real: the lab's root may open a raw socket.
    setFirmwareFileHook([&](QWidget *) { return std::optional<QString>(firmwarePath); });
    ok = expect(runCommand(window, MainWindow::KeyUpload) ==
                    QStringLiteral("Carregamento de firmware completo"),
                "firmware upload") &&
         ok;
    setFirmwareFileHook({});
    ok = expect(receivedIntact(receivedDir, firmware), "firmware received intact") && ok;
    setInfoHook({});
    return ok ? 0 : 1;
}
