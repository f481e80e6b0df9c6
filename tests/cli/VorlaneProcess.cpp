/*
 * Runs the vorlane binary named by VORLANE_CLI as a child process in three ways and gathers its
 * exit status and outputs into a VorlaneRun: with piped standard input, with standard output on a
 * pseudo-terminal, or interrupted by SIGINT after a set time. Each runner kills a process that
 * does not end normally in time and waits for it again. It then returns a run whose status stays
 * -1 and whose err says why, with out left empty. vorlaneConfigHome finds the binary's
 * configuration folder, looking inside the Wine prefix when WINEPREFIX is set.
 */
#include "VorlaneProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace vorlane::test {

// Output that is empty or not a JSON object gives an empty object, so a check on its values fails
// rather than crashing.
QJsonObject VorlaneRun::json() const
{
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

QString VorlaneRun::describe() const
{
    // The two-argument arg fills %2 and %3 in one pass, so a % sign inside the outputs is never
    // read as a placeholder.
    return QStringLiteral("status %1, stdout: %2, stderr: %3").arg(status).arg(out, err);
}

bool vorlaneRunsUnderWine()
{
    // Only whether the variable is set counts, not its value.
    return qEnvironmentVariableIsSet("WINEPREFIX");
}

QString vorlaneConfigHome()
{
    // Outside Wine the variable is returned as it stands, and is empty when unset.
    if (!vorlaneRunsUnderWine())
        return qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    // Wine names the user's folder after the Linux user; "Public" is everyone's.
    const QDir users(prefix + QStringLiteral("/drive_c/users"));
    // The first folder in the listing other than Public wins; with no other folder, or no users
    // folder at all, the result is empty.
    for (const QString &user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (user != QStringLiteral("Public"))
            return users.filePath(user + QStringLiteral("/AppData/Local"));
    }
    return {};
}

VorlaneRun runVorlane(const QStringList &arguments, int timeoutMs, const QByteArray &input)
{
    QProcess process;
    process.start(qEnvironmentVariable("VORLANE_CLI"), arguments);
    process.write(input);
    process.closeWriteChannel();
    VorlaneRun run;
    // A timeout, a crash and a failed start all land here, because waitForFinished returns false
    // for a process that never started; killing and then waiting again keeps the child from
    // outliving the QProcess.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("vorlane did not end normally: ") + process.errorString();
        return run;
    }
    // status is set only on a normal exit, so -1 marks every failure.
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

VorlaneRun runVorlaneUntilInterrupted(const QStringList &arguments, int runMs, int timeoutMs)
{
    QProcess process;
    process.start(qEnvironmentVariable("VORLANE_CLI"), arguments);
    process.closeWriteChannel();
    VorlaneRun run;
    // Without this check, a missing binary would simply run out the first loop's whole timeout.
    if (!process.waitForStarted()) {
        run.err = QStringLiteral("vorlane did not start: ") + process.errorString();
        return run;
    }
    QElapsedTimer clock;
    clock.start();
    // The run's time counts from its first output: a program may take seconds to start (under
    // Wine, the first in a session does).
    while (process.bytesAvailable() == 0 && clock.elapsed() < timeoutMs &&
           process.state() == QProcess::Running)
        process.waitForReadyRead(
            static_cast<int>(std::max<qint64>(1, timeoutMs - clock.elapsed())));
    // runMs counts from here: from the first output, or from the end of the first wait if no
    // output came within timeoutMs.
    clock.start();
    // Each wait reads the output into QProcess's buffer, so the child never blocks on a full pipe;
    // the max with 1 stops a 0 or negative wait, and -1 would wait with no limit.
    while (clock.elapsed() < runMs && process.state() == QProcess::Running)
        process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, runMs - clock.elapsed())));
    // A process that has ended has no id: kill(0) would reach this whole process group.
    if (process.state() == QProcess::Running && process.processId() > 0)
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const bool ended =
        process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
    // A program that lets SIGINT kill it ends in CrashExit and is reported as a failure, so the
    // check also requires vorlane to handle Ctrl-C and exit.
    if (!ended || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("vorlane did not end normally: ") + process.errorString();
        return run;
    }
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

VorlaneRun runVorlaneOnTerminal(const QStringList &arguments, int timeoutMs,
                                const QList<QByteArray> &typed)
{
    VorlaneRun run;
    // O_NOCTTY keeps the test process from taking this terminal as its controlling one.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        run.err = QStringLiteral("no pseudo-terminal");
        if (master >= 0)
            ::close(master);
        return run;
    }
    // ptsname returns static storage, so its result is copied before any later call can overwrite
    // it.
    const QByteArray terminal = ::ptsname(master);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QProcess process;
    const bool typing = !typed.isEmpty();
    // This runs in the child between fork and exec: the terminal replaces the stdout pipe, and
    // replaces stdin only when lines are typed. stderr stays a pipe so that prompts can be
    // counted; if open fails, the pipes stay as they are.
    process.setChildProcessModifier([terminal, typing] {
        const int fd = ::open(terminal.constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            if (typing)
                ::dup2(fd, STDIN_FILENO);
            ::close(fd);
        }
    });
    process.start(qEnvironmentVariable("VORLANE_CLI"), arguments);
    // Closing the pipe gives end-of-file on stdin whenever stdin is not the terminal.
    process.closeWriteChannel();
    QByteArray errors;
    qsizetype linesTyped = 0;
    QByteArray received;
    // The master end is non-blocking, so read returns -1 as soon as it is empty and the drain
    // never stalls the loop.
    const auto drain = [&] {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
            received.append(buffer, n);
    };
    QElapsedTimer clock;
    clock.start();
    // Read as it comes, so that a long output never fills the terminal's buffer.
    while (!process.waitForFinished(20) && clock.elapsed() < timeoutMs) {
        drain();
        errors += process.readAllStandardError();
        // Every ": " seen on stderr counts as a prompt. After "Senha: " the count is 1, which is
        // more than 0 lines typed, so the first line goes; the second waits for a second ": ".
        if (linesTyped < typed.size() && errors.count(": ") > linesTyped) {
            const QByteArray line = typed[linesTyped++] + '\n';
            // A short write ends the loop early, and the process is then judged by its state
            // below.
            if (::write(master, line.constData(), static_cast<size_t>(line.size())) != line.size())
                break;
        }
    }
    // A last drain collects what was written just before the exit, and closing the master
    // afterwards is what makes this possible.
    drain();
    ::close(master);
    // A process still running here has used up timeoutMs.
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("vorlane did not end normally: ") + process.errorString();
        return run;
    }
    run.status = process.exitCode();
    run.out = QString::fromUtf8(received);
    // stderr read after the loop ended is added to what was gathered during it.
    run.err = QString::fromUtf8(errors + process.readAllStandardError());
    return run;
}

} // namespace vorlane::test
