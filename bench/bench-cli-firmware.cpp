// bench-cli-firmware: whether vorlane firmware upgrades many boards in the time of one.
//
//     tools/lab/lab-run --boards 20 -- build/default/bench/bench-cli-firmware [--runs N]
//
// For 1, 5 and 20 simulated boards it runs the real vorlane binary with a 16 KiB firmware
// and every board named by its MAC, and measures the wall time from start to exit. Each
// run starts a fresh simulator and checks that every board received the whole file. It
// prints each run, then per count the median and its ratio to the median of one board. The
// goal is a ratio of at most 1.05 at twenty boards; the exit status says whether it held.

#include "BoardSimProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using vorlane::test::BoardSimProcess;

namespace {

constexpr int FirmwareBytes = 16 * 1024;
constexpr double Goal = 1.05;

// One upload to the first count lab boards; the wall time in seconds, or a negative value
// when a board did not get the whole file.
double runOnce(int count, const QString &file, const QByteArray &sha256)
{
    BoardSimProcess sim;
    if (!sim.start({QStringLiteral("--lab-boards"), QString::number(count)})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return -1;
    }
    QStringList arguments{QStringLiteral("firmware"), file};
    for (int i = 0; i < count; ++i)
        arguments << BoardSimProcess::defaultMac(BoardSimProcess::labBoardIps().at(i));
    QProcess vorlane;
    vorlane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer wall;
    wall.start();
    vorlane.start(QStringLiteral(VORLANE_CLI_PATH), arguments);
    if (!vorlane.waitForFinished(300000) || vorlane.exitCode() != 0) {
        std::fprintf(stderr, "vorlane firmware ended with status %d\n", vorlane.exitCode());
        return -1;
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const auto ends = BoardSimProcess::match(QStringLiteral("fw-end"));
    sim.waitForCount(ends, count, 5000);
    int whole = 0;
    for (const auto &line : sim.linesWhere(ends)) {
        if (line.value(QLatin1String("complete")).toBool() &&
            line.value(QLatin1String("sha256")).toString().toLatin1() == sha256)
            ++whole;
    }
    if (whole != count) {
        std::fprintf(stderr, "%d of %d boards got the whole file\n", whole, count);
        return -1;
    }
    return seconds;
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
    int runs = 3;
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at > 0)
        runs = std::max(1, args.value(at + 1).toInt());
    if (qEnvironmentVariableIntValue("LAB_NETNS") != 1 ||
        BoardSimProcess::labBoardIps().size() < 20) {
        std::fputs("run inside the lab: tools/lab/lab-run --boards 20 -- ...\n", stderr);
        return 2;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("firmware.bin"));
    QByteArray bytes(FirmwareBytes, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + 7) & 0xFF);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 2;
    out.close();
    const QByteArray sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();

    QMap<int, double> medians;
    for (const int count : {1, 5, 20}) {
        QList<double> times;
        for (int run = 1; run <= runs; ++run) {
            const double seconds = runOnce(count, file, sha256);
            if (seconds < 0)
                return 1;
            std::printf("%2d boards, run %d: %.3f s\n", count, run, seconds);
            std::fflush(stdout);
            times << seconds;
        }
        medians.insert(count, median(times));
    }
    std::printf("\nboards  median (s)  ratio to one board\n");
    for (auto it = medians.cbegin(); it != medians.cend(); ++it)
        std::printf("%6d  %10.3f  %18.3f\n", it.key(), it.value(), it.value() / medians.value(1));
    const double ratio = medians.value(20) / medians.value(1);
    std::printf("goal: at most %.2f at twenty boards: %s\n", Goal,
                ratio <= Goal ? "met" : "missed");
    return ratio <= Goal ? 0 : 1;
}
