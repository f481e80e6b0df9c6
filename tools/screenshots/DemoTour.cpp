#include "DemoTour.h"

#include "BoardSimProcess.h"
#include "app/CommissionLauncher.h"
#include "app/MainWindow.h"
#include "commission/CommissionDialog.h"
#include "status/CommandServices.h"
#include "status/StatusWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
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
    void runStatusWindow(OperationStatus &status, std::function<void()> closed) override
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

// The demo's boards: five of varied settings, then twelve fresh from the factory.
constexpr int VariedBoards = 5;
constexpr int FactoryBoards = 12;
const QString FactoryIp = QStringLiteral("10.77.99.99");

QStringList column(const CommissionTable &table, int column)
{
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r)
        texts << table.index(r, column).data().toString();
    return texts;
}

// Runs the checked rows of the commissioning window to their end.
bool runCommission(CommissionDialog &dialog)
{
    QSignalSpy finished(&dialog.controller(), &CommissionController::finished);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("buttonApply")),
                      Qt::LeftButton);
    return finished.wait(120000);
}

// The twelve factory boards numbered on the lab's spare addresses and given the demo
// firmware; the board that loses its first settings fails the first run (the README's
// picture) and succeeds on the second; the report is saved.
bool commissionFactoryBoards(MainWindow &window, const QString &firmwarePath,
                             const QString &outputDir)
{
    const QStringList ips = test::BoardSimProcess::netBoardIps(1);
    CommissionLauncher &launcher = window.commissioning();
    QTemporaryDir reports;
    QString reportPath;
    launcher.setFileDialogs({
        [](QWidget *) { return QString(); },
        [](QWidget *) { return QString(); },
        [&](QWidget *) { return reportPath; },
        [](QWidget *) { return QString(); },
        [&](QWidget *) { return firmwarePath; },
        [&](QWidget *) { return std::optional<QString>(ips.value(VariedBoards + FactoryBoards)); },
    });
    bool ok = expect(launcher.available(), "\"Comissionar...\" offered");
    launcher.open();
    CommissionDialog *dialog = launcher.dialog();
    if (!expect(dialog && QTest::qWaitForWindowExposed(dialog), "commissioning window"))
        return false;
    CommissionTable &table = dialog->table();
    for (int r = 0; r < table.rowCount(); ++r)
        table.setChecked(r, table.row(r).board.record.addressText(BoardConfig::Field::IP) ==
                                FactoryIp);
    ok = expect(table.checkedRows().size() == FactoryBoards, "the factory boards checked") && ok;
    const auto press = [&](const char *name) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    };
    press("buttonNumber");
    press("buttonFirmware");
    press("buttonVerify");
    ok = expect(!column(table, CommissionTable::State).contains(QStringLiteral("Sem alterações")),
                "every factory board has changes") &&
         ok;

    ok = expect(runCommission(*dialog), "first run") && ok;
    const QStringList first = column(table, CommissionTable::State);
    ok = expect(first.count(QStringLiteral("Concluído")) == FactoryBoards - 1 &&
                    first.count(QStringLiteral("Sem confirmação")) == 1,
                "one failure in the first run") &&
         ok;
    // The failed row in view and current, as a user would look at it.
    const int failed = int(first.indexOf(QStringLiteral("Sem confirmação")));
    auto *view = dialog->findChild<QTableView *>(QStringLiteral("tableBoards"));
    view->setCurrentIndex(table.index(std::max(failed, 0), CommissionTable::State));
    view->scrollTo(view->currentIndex());
    QTest::qWait(50);
    const QString picture = outputDir + QStringLiteral("/commission-window.png");
    ok = expect(dialog->grab().save(picture), qPrintable(picture)) && ok;

    ok = expect(runCommission(*dialog), "second run") && ok;
    ok = expect(column(table, CommissionTable::State).count(QStringLiteral("Concluído")) ==
                    FactoryBoards,
                "every factory board commissioned") &&
         ok;
    reportPath = reports.filePath(QStringLiteral("relatorio.pdf"));
    press("buttonReport");
    ok = expect(QFileInfo(reportPath).size() > 0, "PDF report") && ok;
    press("buttonClose");
    QTest::qWait(50);
    ok = expect(!launcher.dialog(), "window closed") && ok;
    return ok;
}

} // namespace

int runDemoTour(const QString &firmwarePath, const QString &receivedDir, const QString &outputDir)
{
    const int boards = VariedBoards + FactoryBoards;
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

    // The first demo board into the editor, as a click on its row takes it there.
    const QString first =
        test::BoardSimProcess::defaultMac(test::BoardSimProcess::netBoardIps(1).value(0));
    const QList<QTreeWidgetItem *> rows = list->findItems(first, Qt::MatchExactly);
    ok = expect(rows.size() == 1, "the first demo board listed") && ok;
    if (!rows.isEmpty()) {
        list->scrollToItem(rows.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(rows.first()).center());
    }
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

    ok = commissionFactoryBoards(window, firmwarePath, outputDir) && ok;
    return ok ? 0 : 1;
}
