#include "DemoTour.h"

#include "BoardSimProcess.h"
#include "app/MainWindow.h"
#include "status/CommandServices.h"
#include "status/StatusWindow.h"

#include <QApplication>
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

// The window's own services, but informations go to the terminal, the firmware file is the
// demo's, and each status window is closed once its operation is finished and closeWhen (if
// any) holds, or after ten seconds, keeping its outcome.
class DemoServices : public Prompts, public StatusDisplay
{
public:
    explicit DemoServices(WindowServices &window)
        : m_window(window)
    {}

    // The upload pings the board first, for real: the lab's root may open a raw socket.
    CommandServices services() { return {*this, m_window.echo(), m_window.pacer(), *this}; }

    void showInfo(const QString &prompt) override
    {
        std::fprintf(stderr, "information box: %s\n", qPrintable(prompt));
    }
    void focusAddressBox(AddressBox box) override { m_window.focusAddressBox(box); }
    std::optional<QString> chooseFirmwareFile() override { return firmwarePath; }
    void runStatusWindow(StatusSession &status, std::function<void()> closed) override
    {
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&, clock] {
            auto *window = qobject_cast<StatusWindow *>(QApplication::activeModalWidget());
            if (!window)
                return;
            const bool ready = status.isFinished() && (!closeWhen || closeWhen());
            if (!ready && clock.elapsed() < 10000)
                return;
            poll.stop();
            outcome = window->lblTxt()->text();
            QTest::mouseClick(window->cmdOK(), Qt::LeftButton);
        });
        poll.start(20);
        m_window.runStatusWindow(status, std::move(closed));
    }

    QString firmwarePath;
    std::function<bool()> closeWhen;
    QString outcome;

private:
    WindowServices &m_window;
};

// Runs a toolbar command and returns its status window's outcome.
QString runCommand(MainWindow &window, DemoServices &services, const char *key,
                   std::function<bool()> closeWhen = {})
{
    services.outcome.clear();
    services.closeWhen = std::move(closeWhen);
    window.dispatch(QString::fromLatin1(key));
    std::fprintf(stderr, "%s: \"%s\"\n", key, qPrintable(services.outcome));
    return services.outcome;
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
    MainWindow window;
    window.setExitHandler([] {});
    DemoServices services(window.windowServices());
    services.firmwarePath = firmwarePath;
    window.setServices(services.services());
    window.load({.showSplash = false});
    window.show();
    bool ok = QTest::qWaitForWindowExposed(&window);

    // The late board answers after 1.5 s, while the status window is still open.
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("ListBoards"));
    ok = expect(runCommand(window, services, MainWindow::KeySearch,
                           [&] { return list->topLevelItemCount() == boards; }) ==
                    QStringLiteral("Procura completa"),
                "search") &&
         ok;
    ok = expect(list->topLevelItemCount() == boards, "every demo board listed") && ok;
    QDir().mkpath(outputDir);
    const QString picture = outputDir + QStringLiteral("/main-window-demo.png");
    ok = expect(window.grab().save(picture), qPrintable(picture)) && ok;

    window.findChild<QLineEdit *>(QStringLiteral("txtServerPort"))->setText(QStringLiteral("2101"));
    ok = expect(runCommand(window, services, MainWindow::KeyWrite) ==
                    QStringLiteral("Gravação completa"),
                "write") &&
         ok;

    ok = expect(runCommand(window, services, MainWindow::KeyUpload) ==
                    QStringLiteral("Carregamento de firmware completo"),
                "firmware upload") &&
         ok;
    ok = expect(receivedIntact(receivedDir, firmware), "firmware received intact") && ok;
    return ok ? 0 : 1;
}
