// bench-journal: what the journal of changes costs a write.
//
//     tools/lab/lab-run --boards 1 -- build/default/bench/bench-journal [--runs N]
//
// Runs the real vorlane binary's write (a new Port each time) against one simulated board,
// N times with the journal on (a fresh SQLite file in a temporary folder, so the later runs
// write into a journal that already holds the earlier ones) and N times with
// VORLANE_JOURNAL=off, the two interleaved so that any drift of the machine falls on both.
// It measures the wall time from start to exit, checks each write's status and that the
// journal holds one finished entry per journaled write, and prints each run, the medians
// and their ratio.

#include "BoardSimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using vorlane::test::BoardSimProcess;

namespace {

// One write; the wall time in seconds, or a negative value when it failed.
double writeOnce(const QString &journal, int port)
{
    QProcess vorlane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORLANE_JOURNAL"), journal);
    environment.remove(QStringLiteral("VORLANE_TEAM_JOURNAL"));
    vorlane.setProcessEnvironment(environment);
    vorlane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer wall;
    wall.start();
    vorlane.start(QStringLiteral(VORLANE_CLI_PATH),
                  {QStringLiteral("write"), BoardSimProcess::labBoardMac(0),
                   QStringLiteral("--set"), QStringLiteral("Port=%1").arg(port)});
    if (!vorlane.waitForFinished(60000) || vorlane.exitCode() != 0) {
        std::fprintf(stderr, "vorlane write ended with status %d\n", vorlane.exitCode());
        return -1;
    }
    vorlane.readAllStandardOutput();
    return double(wall.nsecsElapsed()) / 1e9;
}

// How many finished entries the journal holds, through vorlane history.
int finishedEntries(const QString &journal)
{
    QProcess vorlane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORLANE_JOURNAL"), journal);
    vorlane.setProcessEnvironment(environment);
    vorlane.start(QStringLiteral(VORLANE_CLI_PATH),
                  {QStringLiteral("history"), QStringLiteral("--json")});
    if (!vorlane.waitForFinished(60000) || vorlane.exitCode() != 0)
        return -1;
    const QByteArray out = vorlane.readAllStandardOutput();
    return int(out.count("\"finished\":true"));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LAB_BOARD_SIM"))
        qputenv("LAB_BOARD_SIM", VORLANE_BOARD_SIM_PATH);
    int runs = 15;
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at > 0)
        runs = std::max(1, args.value(at + 1).toInt());
    if (qEnvironmentVariableIntValue("LAB_NETNS") != 1 ||
        BoardSimProcess::labBoardIps().isEmpty()) {
        std::fputs("run inside the lab: tools/lab/lab-run --boards 1 -- ...\n", stderr);
        return 2;
    }
    BoardSimProcess sim;
    if (!sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 2;
    }
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("vorlane/journal.sqlite"));

    QList<double> on;
    QList<double> off;
    for (int run = 1; run <= runs; ++run) {
        // Alternating which goes first, as well.
        for (const bool journaled : run % 2 ? QList<bool>{true, false} : QList<bool>{false, true}) {
            const double seconds =
                writeOnce(journaled ? journal : QStringLiteral("off"), 2000 + run * 2 + journaled);
            if (seconds < 0)
                return 1;
            (journaled ? on : off) << seconds;
            std::printf("run %2d, journal %-3s: %.3f s\n", run, journaled ? "on" : "off", seconds);
            std::fflush(stdout);
        }
    }
    const int entries = finishedEntries(journal);
    if (entries != runs) {
        std::fprintf(stderr, "the journal holds %d finished entries, not %d\n", entries, runs);
        return 1;
    }
    const double ratio = median(on) / median(off);
    std::printf("\nmedian with the journal %.3f s, without %.3f s, ratio %.3f (%d writes each; "
                "%d entries journaled)\n",
                median(on), median(off), ratio, runs, entries);
    return 0;
}
