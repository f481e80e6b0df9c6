// bench-range: how fast a search of address ranges sweeps a network behind a router where
// most addresses do not answer.
//
//     tools/lab/lab-run --board-ns 3=20/51 -- build/default/bench/bench-range [--runs N]
//     tools/lab/lab-run --board-ns 3=20/51 --router-gaps refuse -- build/default/bench/bench-range
//
// Starts the board simulator on the routed network's boards (20, 51 addresses apart: all
// inside 10.79.0.0/22), then sweeps 10.79.0.0/22 and 10.79.0.0/20 with RangeSweep as
// vorlane search --range does (256 connections at once, 1000 ms connect time-out; --connections
// and --connect-timeout change them). For each sweep it prints the boards found out of those
// started, the wall time, and the time per unanswered address against the connect time-out
// divided by the connections at once. Goals: the /22 in at most 10 s, the /20 in at most
// 30 s, every board found, and an unanswered address costing no more than that quotient:
// measured on the addresses the /20 adds to the /22 (the last run of each), since a sweep's
// last round costs a whole time-out however few addresses are left in it.
// With the router's gaps dropped (the default) an unanswered address waits out the connect
// time-out; refused, it ends at once.

#include "BoardSimProcess.h"
#include "discovery/RangeSweep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QSet>
#include <cstdio>

using namespace vorlane;
using vorlane::test::BoardSimProcess;

namespace {

struct Result
{
    qint64 ms = 0;
    qsizetype found = 0;
    qint64 addresses = 0;
};

Result sweepOnce(const AddressRange &range, const RangeSweep::Settings &settings,
                 const QSet<QString> &boards)
{
    RangeSweep sweep;
    sweep.setSettings(settings);
    QSet<QString> found;
    QObject::connect(&sweep, &RangeSweep::boardFound, &sweep,
                     [&](const BoardConfig &, const ReplyOrigin &origin) {
                         if (boards.contains(origin.sender.toString()))
                             found.insert(origin.sender.toString());
                     });
    QEventLoop loop;
    QObject::connect(&sweep, &RangeSweep::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    if (!sweep.start({range}))
        return {};
    loop.exec();
    return {clock.elapsed(), found.size(), sweep.total()};
}

int intOption(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (qEnvironmentVariableIntValue("LAB_NETNS") != 1) {
        std::fprintf(stderr, "bench-range: run inside tools/lab/lab-run --board-ns 3=20/51\n");
        return 2;
    }
    const QStringList ips = BoardSimProcess::netBoardIps(3);
    if (ips.isEmpty()) {
        std::fprintf(stderr, "bench-range: no routed boards (lab-run --board-ns 3=N/STEP)\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("LAB_BOARD_SIM"))
        qputenv("LAB_BOARD_SIM", VORLANE_BOARD_SIM_PATH);
    BoardSimProcess sim;
    sim.setNetwork(3);
    if (!sim.start({QStringLiteral("--lab-boards"), QString::number(ips.size())})) {
        std::fprintf(stderr, "bench-range: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    RangeSweep::Settings settings;
    settings.inFlight = intOption(args, QStringLiteral("--connections"), settings.inFlight);
    settings.connectTimeoutMs =
        intOption(args, QStringLiteral("--connect-timeout"), settings.connectTimeoutMs);
    const int runs = intOption(args, QStringLiteral("--runs"), 1);
    const QSet<QString> boards(ips.begin(), ips.end());
    const double quotientMs = double(settings.connectTimeoutMs) / settings.inFlight;
    std::printf("%lld boards behind the router, %d connections at once, connect time-out "
                "%d ms (quotient %.2f ms)\n",
                static_cast<long long>(boards.size()), settings.inFlight, settings.connectTimeoutMs,
                quotientMs);
    const quint32 base = QHostAddress(QStringLiteral("10.79.0.0")).toIPv4Address();
    const struct
    {
        const char *name;
        int prefix;
        qint64 goalMs;
    } sweeps[] = {{"/22", 22, 10000}, {"/20", 20, 30000}};
    bool met = true;
    // The last run's time and unanswered addresses of each sweep.
    QList<std::pair<qint64, qint64>> last;
    for (const auto &target : sweeps) {
        const quint32 span = quint32(1) << (32 - target.prefix);
        // The hosts of the network, as a CIDR range gives them.
        const AddressRange range{base + 1, base + span - 2};
        for (int run = 1; run <= runs; ++run) {
            const Result r = sweepOnce(range, settings, boards);
            const qint64 unanswered = r.addresses - r.found;
            const double perAddress = unanswered > 0 ? double(r.ms) / double(unanswered) : 0;
            const bool ok = r.found == boards.size() && r.ms <= target.goalMs;
            met = met && ok;
            std::printf("%s run %d: %lld addresses, %lld of %lld boards found, %lld ms "
                        "(goal <= %lld ms) %s; wall time per unanswered address %.2f ms\n",
                        target.name, run, static_cast<long long>(r.addresses),
                        static_cast<long long>(r.found), static_cast<long long>(boards.size()),
                        static_cast<long long>(r.ms), static_cast<long long>(target.goalMs),
                        ok ? "ok" : "MISSED", perAddress);
            if (run == runs)
                last << std::pair{r.ms, unanswered};
        }
    }
    // A sweep's last round takes a whole time-out however few addresses it has left; the
    // addresses the /20 adds to the /22 fill whole rounds, so their cost is the rate itself.
    const double marginal = double(last[1].first - last[0].first) /
                            double(std::max<qint64>(last[1].second - last[0].second, 1));
    const bool cheap = marginal <= quotientMs * 1.01;
    met = met && cheap;
    std::printf("cost of the %lld unanswered addresses the /20 adds: %.3f ms each (goal <= %.3f, "
                "1 %% for timer slack) %s\n",
                static_cast<long long>(last[1].second - last[0].second), marginal, quotientMs,
                cheap ? "ok" : "MISSED");
    sim.stop();
    return met ? 0 : 1;
}
