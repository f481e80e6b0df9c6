// bench-commission: how commissioning's wall time grows with the boards it serves at once.
//
//     tools/lab/lab-run --board-ns 1=200 -- build/default/bench/bench-commission [--runs N] [--cli]
//     tools/lab/lab-run --board-ns 1=200 -- build/default/bench/bench-commission --journal [--runs
//     N]
//     tools/lab/lab-run --board-ns 1=2000 -- build/default/bench/bench-commission --scale [--runs
//     N]
//
// With --journal it runs `vorlane commission` on 100 boards (writes only) with the journal of
// changes and with --no-journal, alternating, and compares the medians (goal: at most 1.05).
//
// With --cli each run is the real vorlane binary, `vorlane commission plan.csv --wait 1000`,
// timed from its start to its exit, with a plan that moves every board to its target (and
// names the firmware); it must exit 0 with every board "Concluído". Without it, the engine
// alone: each run starts a fresh simulator in the board namespace with N boards that all report
// one factory IP, searches through ConfigLink, and gives every board a target on a spare
// address of the namespace (the first N addresses hold the boards, the next N the
// targets). It times the engine from start() to finished():
//   writes: SETT, SETC and the verifying search, 1 board against 100 (goal: wall(100) /
//           wall(1) at most 1.5);
//   full:   the write, then a 16 KiB firmware and the search after the reboot, 1 board
//           against 20 (goal: at most 1.1).
// It prints every run, the medians and their ratios, and exits 0 when both goals are met.
//
// With --scale the engine alone serves 200 and then 1000 boards, each the write, a 256 KiB
// firmware, the reboot and the version check (one run each unless --runs says more; about
// three minutes a run): every board must end "Concluído", and wall(1000) / wall(200) must be
// at most 1.1. It prints each wall time against the stream's own floor too. The simulator
// runs with --quiet-others, so that a thousand boards' SETTs are not logged a million times.

#include "BoardSimProcess.h"
#include "commission/CommissionEngine.h"
#include "protocol/ConfigLink.h"
#include "protocol/Messages.h"
#include "protocol/SessionState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace vorlane;
using vorlane::test::BoardSimProcess;

namespace {

const QString FactoryIp = QStringLiteral("10.77.99.99");

Ipv4Bytes ipBytes(const QString &text)
{
    const quint32 v = QHostAddress(text).toIPv4Address();
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The first count boards of the namespace, all reporting FactoryIp and back at once after
// a firmware with version 2.2.
bool startBoards(BoardSimProcess &sim, int count, const QStringList &options = {})
{
    const QStringList ips = BoardSimProcess::netBoardIps(1);
    sim.setNetwork(1);
    QStringList arguments = options;
    arguments << QStringLiteral("--defaults")
              << QStringLiteral("ip=%1,reboot=0,reboot-version=2.2").arg(FactoryIp);
    for (int i = 0; i < count; ++i)
        arguments << QStringLiteral("--board") << ips[i];
    if (sim.start(arguments, 60000))
        return true;
    std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
    return false;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One run over count boards with firmware (a path; empty for none); the engine's wall time in
// milliseconds, or -1 on failure.
double runEngineWith(int count, const QString &firmware, const QStringList &simOptions = {})
{
    const QStringList ips = BoardSimProcess::netBoardIps(1);
    BoardSimProcess sim;
    if (!startBoards(sim, count, simOptions))
        return -1;
    SessionState session;
    ConfigLink link(session);
    if (!link.bindUdp())
        return -1;
    QHash<QString, CommissionJob> found;
    session.operationState = OperationState::Searching;
    QObject::connect(&link, &ConfigLink::searchReply, &link,
                     [&](const BoardConfig &record, const ReplyOrigin &origin) {
                         CommissionJob job;
                         job.reported = record;
                         job.origin = origin;
                         found.insert(record.macText(), job);
                     });
    link.broadcast(findRequest());
    waitMs(1500);
    session.operationState = OperationState::Idle;
    QObject::disconnect(&link, &ConfigLink::searchReply, nullptr, nullptr);
    QList<CommissionJob> jobs;
    for (int i = 0; i < count; ++i) {
        CommissionJob job = found.value(BoardSimProcess::defaultMac(ips[i]));
        if (job.reported.macText() != BoardSimProcess::defaultMac(ips[i])) {
            std::fprintf(stderr, "board %s did not answer the search\n", qPrintable(ips[i]));
            return -1;
        }
        BoardConfig target = job.reported;
        target.setAddress(BoardConfig::Field::IP, ipBytes(ips[count + i]));
        job.target = target;
        job.firmwarePath = firmware;
        job.firmwareVersion = firmware.isEmpty() ? QString() : QStringLiteral("2.2");
        jobs << job;
    }
    CommissionEngine engine(link);
    QEventLoop loop;
    QObject::connect(&engine, &CommissionEngine::finished, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    engine.start(jobs);
    loop.exec();
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    for (int i = 0; i < count; ++i) {
        if (!engine.outcome(i) || engine.outcome(i)->text() != QStringLiteral("Concluído")) {
            std::fprintf(stderr, "board %d: %s\n", i,
                         engine.outcome(i) ? qPrintable(engine.outcome(i)->text()) : "(none)");
            return -1;
        }
    }
    return ms;
}

// One run over count boards; the firmware, when it is to be sent, is folder's fw.bin.
double runEngine(int count, const QString &folder, bool withFirmware)
{
    return runEngineWith(count, withFirmware ? QDir(folder).filePath(QStringLiteral("fw.bin"))
                                             : QString());
}

// --scale: 200 against 1000 boards with a 256 KiB firmware; 0 when the goal is met.
int scale(const QString &folder, int runs)
{
    constexpr qint64 Size = 256 * 1024;
    const QString firmware = QDir(folder).filePath(QStringLiteral("fw256.bin"));
    QFile file(firmware);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(Size, '\x5A')) != Size)
        return 2;
    file.close();
    // The pauses that pace one stream: after the length, and after each 1024-byte chunk.
    const double floorMs = 300.0 + double(Size / 1024) * 600.0;
    QHash<int, QList<double>> walls;
    for (const int count : {200, 1000}) {
        for (int r = 0; r < runs; ++r) {
            const double ms = runEngineWith(count, firmware, {QStringLiteral("--quiet-others")});
            if (ms < 0)
                return 1;
            std::printf("scale: %4d boards, run %d: %9.1f ms, %.3f of the stream's floor\n", count,
                        r + 1, ms, ms / floorMs);
            std::fflush(stdout);
            walls[count] << ms;
        }
    }
    const double ratio = median(walls[1000]) / median(walls[200]);
    std::printf("scale: median 1000 boards %.1f ms, 200 boards %.1f ms, ratio %.3f (goal <= 1.1): "
                "%s\n",
                median(walls[1000]), median(walls[200]), ratio, ratio <= 1.1 ? "met" : "not met");
    return ratio <= 1.1 ? 0 : 1;
}

// One run of vorlane commission over count boards, from its start to its exit; the wall
// time in milliseconds, or -1 on failure. The plan goes into folder, beside fw.bin, and so
// does the journal of changes unless journal is false (--no-journal).
double runBinary(int count, const QString &folder, bool withFirmware, bool journal)
{
    const QStringList ips = BoardSimProcess::netBoardIps(1);
    BoardSimProcess sim;
    if (!startBoards(sim, count))
        return -1;
    QByteArray plan = withFirmware ? "MAC;IP;Firmware;FirmwareVersion\n" : "MAC;IP\n";
    for (int i = 0; i < count; ++i) {
        plan += (BoardSimProcess::defaultMac(ips[i]) + u';' + ips[count + i]).toUtf8();
        plan += withFirmware ? ";fw.bin;2.2\n" : "\n";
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORLANE_JOURNAL"),
                       QDir(folder).filePath(QStringLiteral("journal.sqlite")));
    environment.remove(QStringLiteral("VORLANE_TEAM_JOURNAL"));
    vorlane.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("commission"),    planPath,
                          QStringLiteral("--wait"),        QStringLiteral("1000"),
                          QStringLiteral("--reboot-wait"), QStringLiteral("30")};
    if (!journal)
        arguments.prepend(QStringLiteral("--no-journal"));
    vorlane.start(QStringLiteral(VORLANE_CLI_PATH), arguments);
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

double runThroughBinary(int count, const QString &folder, bool withFirmware)
{
    return runBinary(count, folder, withFirmware, true);
}

using Runner = double (*)(int count, const QString &folder, bool withFirmware);

// Medians of wall(many) and wall(1); prints each run.
std::optional<double> compare(Runner runOnce, const char *name, int many, const QString &folder,
                              bool withFirmware, int runs)
{
    QHash<int, QList<double>> walls;
    for (const int count : {1, many}) {
        for (int r = 0; r < runs; ++r) {
            const double ms = runOnce(count, folder, withFirmware);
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
    const QStringList args = app.arguments();
    const bool atScale = args.contains(QStringLiteral("--scale"));
    const int addresses = atScale ? 2000 : 200;
    if (qEnvironmentVariableIntValue("LAB_NETNS") != 1 ||
        BoardSimProcess::netBoardIps(1).size() < addresses) {
        std::fprintf(stderr, "run inside tools/lab/lab-run --board-ns 1=%d\n", addresses);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("LAB_BOARD_SIM"))
        qputenv("LAB_BOARD_SIM", VORLANE_BOARD_SIM_PATH);
    const qsizetype at = args.indexOf(QStringLiteral("--runs"));
    const int runs = at >= 0 ? std::max(1, args.value(at + 1).toInt()) : (atScale ? 1 : 3);

    const Runner runner = args.contains(QStringLiteral("--cli")) ? runThroughBinary : runEngine;
    const bool journalCost = args.contains(QStringLiteral("--journal"));

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("fw.bin")));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray(16 * 1024, '\x5A')) != 16 * 1024)
        return 2;
    file.close();

    if (atScale)
        return scale(folder.path(), runs);

    if (journalCost) {
        // Alternating runs, so that a slow patch of the machine falls on both.
        QList<double> with, without;
        for (int r = 0; r < runs; ++r) {
            for (const bool journal : {true, false}) {
                const double ms = runBinary(100, folder.path(), false, journal);
                if (ms < 0)
                    return 1;
                std::printf("journal %s: 100 boards, run %d: %9.1f ms\n", journal ? "on " : "off",
                            r + 1, ms);
                std::fflush(stdout);
                (journal ? with : without) << ms;
            }
        }
        const double ratio = median(with) / median(without);
        std::printf("journal: median with %.1f ms, without %.1f ms, ratio %.3f (goal <= 1.05): "
                    "%s\n",
                    median(with), median(without), ratio, ratio <= 1.05 ? "met" : "not met");
        return ratio <= 1.05 ? 0 : 1;
    }

    const auto writes = compare(runner, "writes", 100, folder.path(), false, runs);
    const auto full = compare(runner, "full", 20, folder.path(), true, runs);
    if (!writes || !full)
        return 1;
    const bool met = *writes <= 1.5 && *full <= 1.1;
    std::printf("goals (writes <= 1.5, full <= 1.1): %s\n", met ? "met" : "not met");
    return met ? 0 : 1;
}
