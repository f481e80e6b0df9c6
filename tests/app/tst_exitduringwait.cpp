// "Sair" while the firmware command waits for its direct request (the one stretch in which
// a command runs with the main window usable): the click ends the process from the event
// that delivers it, and nothing more of the command runs. The window runs in a child
// process, since the end of that process is what is tested; the child writes every step
// of the command to its output as it happens.
#include "FakeServices.h"
#include "LabGuard.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>

using namespace vorlane;
using vorlane::test::FakeServices;

namespace {

const char ChildVariable[] = "VORLANE_EXIT_DURING_WAIT_CHILD";
// A lab address where no board answers: the direct link does not connect, and the command
// would wait its whole 5000 ms.
const char SilentAddress[] = "10.77.0.13";
constexpr int ClickAfterMs = 800;

// Milliseconds of the system's monotonic clock, the same in both processes.
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int runChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryFile firmware;
    if (!firmware.open() || firmware.write(QByteArray(100, 'x')) != 100)
        return 3;
    firmware.flush();

    MainWindow window;
    window.load({.showSplash = false});
    FakeServices services;
    services.noted = say;
    services.fileAnswers.push_back(firmware.fileName());
    window.setServices(services.services());
    window.setReplyFailureHandler([&services](const QString &d) { services.showReplyFailure(d); });
    window.session().boardSelected = true;
    window.findChild<QLineEdit *>(QStringLiteral("txtIP"))->setText(QStringLiteral("10.77.0.11"));
    window.findChild<QCheckBox *>(QStringLiteral("chkDirect"))->setChecked(true);
    window.findChild<QLineEdit *>(QStringLiteral("txtDirectIP"))
        ->setText(QString::fromLatin1(SilentAddress));
    window.show();

    QTimer::singleShot(0, &window, [&window] {
        QTimer::singleShot(ClickAfterMs, &window, [&window] {
            say(QStringLiteral("sair %1").arg(monotonicMs()));
            window.findChild<QAction *>(QString::fromLatin1(MainWindow::KeyExit))->trigger();
            say(QStringLiteral("after sair"));
        });
        window.dispatch(QString::fromLatin1(MainWindow::KeyUpload));
        say(QStringLiteral("command returned"));
    });
    app.exec();
    say(QStringLiteral("event loop returned"));
    return 0;
}

} // namespace

class TestExitDuringWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sairEndsTheProcessInsideTheWait();
};

void TestExitDuringWait::sairEndsTheProcessInsideTheWait()
{
    VORLANE_REQUIRE_LAB();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // Long enough for the whole wait, had it gone on.
    QVERIFY(child.waitForFinished(15000));
    const qint64 endedAt = monotonicMs();

    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Windows' C library ends each printed line with "\r\n".
    const QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput())
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    const qsizetype click = lines.indexOf(QRegularExpression(QStringLiteral("sair \\d+")));
    QVERIFY2(click >= 0, qPrintable(lines.join(u'|')));
    // The command had come as far as its wait: echo and file, no pause, no status yet.
    QCOMPARE(lines.mid(0, click),
             (QStringList{QStringLiteral("echo:") + QLatin1String(SilentAddress),
                          QStringLiteral("file")}));
    // Nothing after the click: no pause, no status window, no box, no return of the click,
    // of the command or of the event loop.
    QCOMPARE(lines.mid(click + 1), QStringList{});
    qInfo("click to process end: about %lld ms (as seen from here)",
          endedAt - lines.at(click).sliced(5).toLongLong());
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestExitDuringWait test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exitduringwait.moc"
