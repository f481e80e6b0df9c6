// bench-watch: how soon a watch reports boards that appear, go silent and change, and what a
// long watch of many boards on a lossy network costs.
//
//     tools/lab/lab-run --boards 200 -- build/default/bench/bench-watch
//     tools/lab/lab-run --boards 200 -- build/default/bench/bench-watch --soak 120
//
// Latency: fifteen boards under the simulator's at= options, five that start answering, five
// that go silent and five that change their port, a little under half a second apart so that
// the moments fall at different points of the searches' interval. Each delay runs from the
// simulator's log line of the option (its steady-clock stamp) to the event, in a BoardWatch
// at its default settings (a search every 2000 ms, "Saiu" after 3 missed). Goals: appearing
// and changing within one interval plus 100 ms, going silent within three intervals plus
// 100 ms, for every board.
//
// Soak: every lab board (200) with 5 % of its replies lost at random (drop=5), watched at the
// default settings for --soak seconds (default 600): no board may be reported "Saiu", and the
// watch's processor time (getrusage, user and system) must be at most 1 % of the wall time.
// The simulator runs in a process of its own and is not counted.

#include "BoardSimProcess.h"
#include "monitor/BoardWatch.h"
#include "protocol/ConfigLink.h"
#include "protocol/SessionState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

using namespace vorlane;
using vorlane::test::BoardSimProcess;

namespace {

qint64 nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 cpuUs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval &t) {
        return qint64(t.tv_sec) * 1000000 + t.tv_usec;
    };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Watcher
{
    SessionState session;
    ConfigLink link{session};
    BoardWatch watch{link};

    bool open()
    {
        if (!link.bindUdp(ConfigLink::ToolUdpPortDefault, QAbstractSocket::DontShareAddress))
            return false;
        session.operationState.set(OperationState::Idle);
        return true;
    }
};

constexpr int PerKind = 5;
constexpr double FirstAtSeconds = 3.0;
constexpr double StepSeconds = 0.43;

// The worst delay of each kind, in milliseconds; false when a board's event never came.
bool latency(double &appear, double &leave, double &change)
{
    const BoardWatch::Settings defaults;
    QStringList arguments;
    QHash<QString, QString> kindOf; // board address -> the event awaited
    for (int k = 0; k < PerKind; ++k) {
        const QString at = QString::number(FirstAtSeconds + k * StepSeconds, 'f', 2);
        const QString a = BoardSimProcess::labBoardIp(k);
        const QString s = BoardSimProcess::labBoardIp(PerKind + k);
        const QString c = BoardSimProcess::labBoardIp(2 * PerKind + k);
        arguments << QStringLiteral("--board") << a + QStringLiteral(",silent,at=%1:awake").arg(at)
                  << QStringLiteral("--board") << s + QStringLiteral(",at=%1:silent").arg(at)
                  << QStringLiteral("--board") << c + QStringLiteral(",at=%1:port=2001").arg(at);
        kindOf.insert(a, QStringLiteral("Apareceu"));
        kindOf.insert(s, QStringLiteral("Saiu"));
        kindOf.insert(c, QStringLiteral("Mudou"));
    }
    BoardSimProcess sim;
    if (!sim.start(arguments)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return false;
    }
    Watcher watcher;
    if (!watcher.open()) {
        std::fprintf(stderr, "UDP port 5001 is taken\n");
        return false;
    }
    QHash<QString, qint64> eventUs; // "<kind> <MAC>" -> when
    QObject::connect(&watcher.watch, &BoardWatch::happened, [&](const WatchEvent &event) {
        const QString key = event.kindText() + QLatin1Char(' ') + event.mac;
        if (!eventUs.contains(key))
            eventUs.insert(key, nowUs());
    });
    watcher.watch.start();
    const double lastAt = FirstAtSeconds + (PerKind - 1) * StepSeconds;
    runFor(static_cast<int>(lastAt * 1000) + defaults.leaveAfter * defaults.intervalMs + 1500);
    watcher.watch.stop();

    appear = leave = change = 0;
    int measured = 0;
    for (const auto &line : sim.linesWhere(BoardSimProcess::match(QStringLiteral("at")))) {
        const QString board = line.value(QStringLiteral("board")).toString();
        const QString kind = kindOf.value(board);
        const QString key = kind + QLatin1Char(' ') + BoardSimProcess::defaultMac(board);
        if (!eventUs.contains(key)) {
            std::fprintf(stderr, "no \"%s\" for %s\n", qPrintable(kind), qPrintable(board));
            return false;
        }
        const double ms = static_cast<double>(eventUs.value(key) -
                                              line.value(QStringLiteral("t_us")).toInteger()) /
                          1000.0;
        std::printf("  %-8s %-12s %8.1f ms\n", qPrintable(kind), qPrintable(board), ms);
        double &worst = kind == QLatin1String("Apareceu") ? appear
                        : kind == QLatin1String("Saiu")   ? leave
                                                          : change;
        worst = std::max(worst, ms);
        ++measured;
    }
    sim.stop();
    return measured == 3 * PerKind;
}

struct Soak
{
    int boards = 0;
    int present = 0;
    int left = 0;
    double seconds = 0;
    double cpuPercent = 0;
    qsizetype sent = 0;
    qsizetype lost = 0;
};

bool soak(int seconds, Soak &result)
{
    BoardSimProcess sim;
    const int boards = static_cast<int>(BoardSimProcess::labBoardIps().size());
    if (!sim.start({QStringLiteral("--lab-boards"), QString::number(boards),
                    QStringLiteral("--defaults"), QStringLiteral("drop=5")})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return false;
    }
    Watcher watcher;
    if (!watcher.open()) {
        std::fprintf(stderr, "UDP port 5001 is taken\n");
        return false;
    }
    QObject::connect(&watcher.watch, &BoardWatch::happened, [&](const WatchEvent &event) {
        if (event.kind == WatchEvent::Kind::Left) {
            ++result.left;
            std::printf("  false Saiu: %s at %s\n", qPrintable(event.mac),
                        qPrintable(event.time.toString(Qt::ISODateWithMs)));
        }
    });
    const qint64 cpuBefore = cpuUs();
    QElapsedTimer wall;
    wall.start();
    watcher.watch.start();
    runFor(seconds * 1000);
    watcher.watch.stop();
    const qint64 cpu = cpuUs() - cpuBefore;
    result.boards = boards;
    const auto wallNs = static_cast<double>(wall.nsecsElapsed());
    result.seconds = wallNs / 1e9;
    result.present = watcher.watch.roster().presentCount();
    result.cpuPercent = 100.0 * static_cast<double>(cpu) / (wallNs / 1000.0);
    // From the simulator's log, after the measurement: the replies it sent and those it lost.
    result.sent = sim.linesWhere(BoardSimProcess::match(QStringLiteral("send"))).size();
    result.lost =
        sim.linesWhere([](const vorlane::test::SimLine &line) {
               return line.value(QStringLiteral("event")).toString() == QLatin1String("drop") &&
                      line.value(QStringLiteral("reason"))
                          .toString()
                          .contains(QLatin1String("(drop)"));
           })
            .size();
    sim.stop();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LAB_BOARD_SIM"))
        qputenv("LAB_BOARD_SIM", VORLANE_BOARD_SIM_PATH);
    int soakSeconds = 600;
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--soak"));
    if (at > 0 && at + 1 < arguments.size())
        soakSeconds = std::max(1, arguments.at(at + 1).toInt());
    if (qEnvironmentVariableIntValue("LAB_NETNS") != 1) {
        std::fprintf(stderr,
                     "bench-watch runs inside the lab: tools/lab/lab-run --boards 200 "
                     "-- %s\n",
                     argv[0]);
        return 2;
    }
    if (BoardSimProcess::labBoardIps().size() < 3 * PerKind) {
        std::fprintf(stderr, "at least %d lab boards are needed\n", 3 * PerKind);
        return 2;
    }
    const BoardWatch::Settings defaults;
    const double appearGoal = defaults.intervalMs + 100;
    const double leaveGoal = defaults.leaveAfter * defaults.intervalMs + 100;
    std::printf("Latency, %d boards of each kind, interval %d ms, Saiu after %d:\n", PerKind,
                defaults.intervalMs, defaults.leaveAfter);
    double appear = 0, leave = 0, change = 0;
    if (!latency(appear, leave, change))
        return 1;
    std::printf("Soak, %d s:\n", soakSeconds);
    std::fflush(stdout);
    Soak soaked;
    if (!soak(soakSeconds, soaked))
        return 1;

    const bool ok = appear <= appearGoal && leave <= leaveGoal && change <= appearGoal &&
                    soaked.left == 0 && soaked.present == soaked.boards && soaked.cpuPercent <= 1.0;
    std::printf("\n%-46s %-14s %s\n", "", "goal", "measured");
    std::printf("%-46s <= %6.0f ms  %8.1f ms\n", "appeared, worst", appearGoal, appear);
    std::printf("%-46s <= %6.0f ms  %8.1f ms\n", "went silent, worst", leaveGoal, leave);
    std::printf("%-46s <= %6.0f ms  %8.1f ms\n", "changed, worst", appearGoal, change);
    std::printf("%-46s    %6d     %8d\n",
                qPrintable(QStringLiteral("%1 boards, 5 % lost, %2 s: false Saiu")
                               .arg(soaked.boards)
                               .arg(soaked.seconds, 0, 'f', 0)),
                0, soaked.left);
    std::printf("%-46s    %6d     %8d\n", "  present at the end", soaked.boards, soaked.present);
    std::printf(
        "%-46s    %6.1f %%  %8.2f %%  (%lld of %lld)\n", "  replies the simulator lost", 5.0,
        100.0 * static_cast<double>(soaked.lost) /
            static_cast<double>(std::max<qsizetype>(1, soaked.sent + soaked.lost)),
        static_cast<long long>(soaked.lost), static_cast<long long>(soaked.sent + soaked.lost));
    std::printf("%-46s <= %6.2f %%  %8.3f %%\n", "  watch's processor time / wall time", 1.0,
                soaked.cpuPercent);
    std::printf("%s\n", ok ? "every goal met" : "a goal missed");
    return ok ? 0 : 1;
}
