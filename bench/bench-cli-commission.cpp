// bench-cli-commission: what vorlane commission costs a technician as the boards grow, from
// the command's start to its exit.
//
//     tools/lab/lab-run --board-ns 1=200 -- build/default/bench/bench-cli-commission [--runs N]
//
// Each run starts a fresh simulator in the board namespace with N boards that all report one
// factory IP, writes a plan that moves every board to a spare address of the namespace (the
// first N addresses hold the boards, the next N the targets), and runs the real binary with
// --wait 1000 (its search) on it. Two comparisons:
//   writes: the plan's IPs only, 1 board against 100 (goal: wall(100) / wall(1) at most 1.5);
//   full:   the IPs and a 16 KiB firmware with its version, the boards back at once after
//           it, 1 board against 20 (goal: at most 1.1).
// Every run must end with status 0, every board "Concluído". It prints every run, the
// medians and their ratios, and exits 0 when both goals are met.

#include "BoardSimProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

using vorlane::test::BoardSimProcess;

namespace {

const QString FactoryIp = QStringLiteral("10.77.99.99");

// One run over count boards; the wall time in milliseconds, or -1 on failure.
double runOnce(int count, const QString &folder, bool firmware)
{
    const QStringList ips = BoardSimProcess::netBoardIps(1);
    BoardSimProcess sim;
    sim.setNetwork(1);
    QStringList arguments{QStringLiteral("--defaults"),
                          QStringLiteral("ip=%1,reboot=0,reboot-version=2.2").arg(FactoryIp)};
    for (int i = 0; i < count; ++i)
        arguments << QStringLiteral("--board") << ips[i];
    if (!sim.start(arguments, 60000)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return -1;
    }
    QByteArray plan = firmware ? "MAC;IP;Firmware;FirmwareVersion\n" : "MAC;IP\n";
    for (int i = 0; i < count; ++i) {
        plan += (BoardSimProcess::defaultMac(ips[i]) + u';' + ips[count + i]).toUtf8();
        plan += firmware ? ";fw.bin;2.2\n" : "\n";
    }
    const QString planPath = QDir(folder).filePath(QStringLiteral("plano.csv"));
    QFile file(planPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(plan) != plan.size())
        return -1;
    file.close();

    QProcess vorlane;
    vorlane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer wall;
    wall.start();
    vorlane.start(QStringLiteral(VORLANE_CLI_PATH),
                  {QStringLiteral("commission"), planPath, QStringLiteral("--wait"),
                   QStringLiteral("1000"), QStringLiteral("--reboot-wait"), QStringLiteral("30")});
    if (!vorlane.waitForFinished(300000) || vorlane.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "vorlane commission did not end\n");
        return -1;
    }
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    const QString out = QString::fromUtf8(vorlane.readAllStandardOutput());
    const QString expected =
        QStringLiteral("Concluídos: %1, sem alterações: 0, com falha: 0, não encontrados: 0")
            .arg(count);
    if (vorlane.exitCode() != 0 || !out.contains(expected)) {
        std::fprintf(stderr, "vorlane commission ended with status %d:\n%s\n", vorlane.exitCode(),
                     qPrintable(out));
        return -1;
    }
    return ms;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Medians of wall(many) and wall(1); prints each run.
std::optional<double> compare(const char *name, int many, const QString &folder, bool firmware,
                              int runs)
{
    QHash<int, QList<double>> walls;
    for (const int count : {1, many}) {
        for (int r = 0; r < runs; ++r) {
            const double ms = runOnce(count, folder, firmware);
            if (ms < 0)
                return std::nullopt;
            std::printf("%s: %3d boards, run %d: %9.1f ms\n", name, count, r + 1, ms);
            std::fflush(stdout);
            walls[count] << ms;
        }
    }
    const double ratio = median(walls[many]) / median(walls[1]);
    std::printf("%s: median %d boards %.1f ms, 1 board %.1f ms, ratio %.3f\n", name, many,
                median(walls[many]), median(walls[1]), ratio);
    return ratio;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("LAB_NETNS") != 1 ||
        BoardSimProcess::netBoardIps(1).size() < 200) {
        std::fprintf(stderr, "run inside tools/lab/lab-run --board-ns 1=200\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("LAB_BOARD_SIM"))
        qputenv("LAB_BOARD_SIM", VORLANE_BOARD_SIM_PATH);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--runs"));
    const int runs = at >= 0 ? std::max(1, args.value(at + 1).toInt()) : 3;

    QTemporaryDir folder;
    QFile firmware(folder.filePath(QStringLiteral("fw.bin")));
    if (!folder.isValid() || !firmware.open(QIODevice::WriteOnly) ||
        firmware.write(QByteArray(16 * 1024, '\x5A')) != 16 * 1024)
        return 2;
    firmware.close();

    const auto writes = compare("writes", 100, folder.path(), false, runs);
    const auto full = compare("full", 20, folder.path(), true, runs);
    if (!writes || !full)
        return 1;
    const bool met = *writes <= 1.5 && *full <= 1.1;
    std::printf("goals (writes <= 1.5, full <= 1.1): %s\n", met ? "met" : "not met");
    return met ? 0 : 1;
}
