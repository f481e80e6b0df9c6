// bench-search: how fast a broadcast search collects a thousand answering boards.
//
//     tools/lab/lab-run --boards 1000 -- build/default/bench/bench-search [--runs N]
//     tools/lab/lab-run --board-ns 1=500 --board-ns 2=500 -- build/default/bench/bench-search
//     tools/lab/lab-run --boards 1000 -- build/default/bench/bench-search --ips both
//
// Starts the board simulator on every lab address (with --board-ns, one simulator in each
// network's board namespace), broadcasts FIND through ConfigLink on every adapter and
// collects the answers with BoardDiscovery, as a search does. For each run it prints the
// boards listed out of the boards that answered, and the time from the last reply the
// simulator sent (its log's steady-clock stamps) to the moment the collection was
// complete. The goal is every board, within 50 ms of the last reply.
//
// --ips one: every board reports one IP (boards fresh from the factory), each still on its
// own address with its own MAC. --ips both runs the distinct IPs first, then one IP, and
// compares the memory the search holds at its peak: the heap in use (glibc's mallinfo2)
// above the level before the FIND, once the collection is complete and again with the
// list's report made (the CSV, every row's tooltip and warnings). The goal for one IP is
// at most 1.5 times the figure of distinct IPs.

#include "BoardSimProcess.h"
#include "discovery/BoardDiscovery.h"
#include "discovery/KeyOnlyRows.h"
#include "discovery/NetworkAdapter.h"
#include "protocol/ConfigLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sys/socket.h>

using namespace vorlane;
using vorlane::test::BoardSimProcess;

namespace {

qint64 nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The namespace's count of datagrams dropped for a full receive buffer.
qint64 udpReceiveBufferErrors()
{
    QFile snmp(QStringLiteral("/proc/net/snmp"));
    if (!snmp.open(QIODevice::ReadOnly))
        return -1;
    // A /proc file has no size: read it whole rather than testing for its end.
    QList<QByteArray> names;
    for (const QByteArray &text : snmp.readAll().split('\n')) {
        const QList<QByteArray> fields = text.trimmed().split(' ');
        if (fields.value(0) != "Udp:")
            continue;
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        const qsizetype at = names.indexOf("RcvbufErrors");
        return at > 0 ? fields.value(at).toLongLong() : -1;
    }
    return -1;
}

// Bytes of heap in use.
qint64 heapInUse()
{
    return static_cast<qint64>(mallinfo2().uordblks);
}

// The IP that every board reports with --ips one.
constexpr char OneIp[] = "10.77.250.250";

// What one scenario's runs gave.
struct Scenario
{
    QList<double> lags;
    int failures = 0;
    qint64 peakHeap = 0; // bytes above the level before the FIND, the highest of all runs
};

QString optionText(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

int optionValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
        std::puts("usage: tools/lab/lab-run --boards N -- bench-search [--boards N] [--runs R]\n"
                  "       [--timeout MS] [--rcvbuf BYTES] [--ips distinct|one|both]\n"
                  "       tools/lab/lab-run --board-ns 1=N1 --board-ns 2=N2 -- bench-search ...\n"
                  "Starts N simulated boards (default: all lab addresses; with --board-ns the\n"
                  "boards of both networks, --boards N split between them), broadcasts FIND\n"
                  "through every adapter R times (default 5) and prints, per run, the boards\n"
                  "listed out of the boards answering and the time from the last reply to the\n"
                  "complete collection. --ips one: every board reports one IP; both: distinct\n"
                  "IPs, then one IP, with the peak heap each search holds compared.");
        return 0;
    }
    if (qEnvironmentVariableIntValue("LAB_NETNS") != 1) {
        std::fputs("bench-search broadcasts: run it inside the test lab, e.g.\n"
                   "  tools/lab/lab-run --boards 1000 -- build/default/bench/bench-search\n",
                   stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("LAB_BOARD_SIM"))
        qputenv("LAB_BOARD_SIM", VORLANE_BOARD_SIM_PATH);
    // Two networks when the lab has boards behind each bridge, else the lab's own addresses.
    const bool twoNetworks =
        !BoardSimProcess::netBoardIps(1).isEmpty() && !BoardSimProcess::netBoardIps(2).isEmpty();
    const auto available = twoNetworks ? BoardSimProcess::netBoardIps(1).size() +
                                             BoardSimProcess::netBoardIps(2).size()
                                       : BoardSimProcess::labBoardIps().size();
    const int boards = optionValue(args, QStringLiteral("--boards"), int(available));
    const int runs = optionValue(args, QStringLiteral("--runs"), 5);
    const int timeoutMs = optionValue(args, QStringLiteral("--timeout"), 5000);
    // Boards per simulator: one for the lab, or one per network namespace.
    QList<int> shares{boards};
    if (twoNetworks)
        shares = {boards / 2, boards - boards / 2};
    bool enough = boards >= 1;
    for (qsizetype i = 0; i < shares.size() && twoNetworks; ++i)
        enough = enough && shares[i] <= BoardSimProcess::netBoardIps(int(i) + 1).size();
    if (!enough || boards > available) {
        std::fprintf(stderr, "bench-search: %d boards, but the lab has %lld addresses\n", boards,
                     static_cast<long long>(available));
        return 2;
    }

    const QString ips = optionText(args, QStringLiteral("--ips"), QStringLiteral("distinct"));
    if (ips != QLatin1String("distinct") && ips != QLatin1String("one") &&
        ips != QLatin1String("both")) {
        std::fprintf(stderr, "bench-search: --ips distinct, one or both\n");
        return 2;
    }
    SessionState session;
    // No view: the benchmark measures the protocol and the collection.
    KeyOnlyRows rows;
    BoardDiscovery discovery(session, rows);
    ConfigLink link(session);
    if (!link.bindUdp()) {
        std::fprintf(stderr, "bench-search: UDP port 5001: %s\n",
                     qPrintable(link.udpErrorString()));
        return 1;
    }
    // --rcvbuf BYTES: a receive buffer of that size instead of ConfigLink's own, to see how
    // the search fares where the kernel caps it (net.core.rmem_max, no CAP_NET_ADMIN).
    if (const int wanted = optionValue(args, QStringLiteral("--rcvbuf"), 0); wanted > 0)
        ::setsockopt(static_cast<int>(link.udpSocket().socketDescriptor()), SOL_SOCKET, SO_RCVBUF,
                     &wanted, sizeof wanted);
    int bufferSize = 0;
    socklen_t length = sizeof bufferSize;
    ::getsockopt(static_cast<int>(link.udpSocket().socketDescriptor()), SOL_SOCKET, SO_RCVBUF,
                 &bufferSize, &length);
    const QList<NetworkAdapter> adapters = searchAdapters(systemAdapters().adapters());
    QStringList names;
    for (const NetworkAdapter &adapter : adapters)
        names << adapter.name;
    std::printf("bench-search: %d simulated boards (%s), FIND through %s, tool receive buffer "
                "%d bytes\n",
                boards, twoNetworks ? "two networks" : "one network", qPrintable(names.join(u' ')),
                bufferSize);
    std::fflush(stdout);
    discovery.setSearchAdapters(adapters, localAddresses(systemAdapters().adapters()));

    qint64 completeUs = 0;
    QEventLoop loop;
    QObject::connect(&link, &ConfigLink::searchReply, &link,
                     [&](const BoardConfig &record, const ReplyOrigin &origin) {
                         discovery.BoardAdd(record, origin);
                         if (discovery.collection().count() == boards) {
                             completeUs = nowUs();
                             loop.quit();
                         }
                     });

    // The runs of one scenario, with simulators of its own.
    const auto runScenario = [&](bool oneIp) -> std::optional<Scenario> {
        std::printf(
            "%s:\n",
            oneIp ? qPrintable(QStringLiteral("every board reporting %1").arg(QLatin1String(OneIp)))
                  : "distinct IPs");
        std::vector<std::unique_ptr<BoardSimProcess>> sims;
        for (qsizetype i = 0; i < shares.size(); ++i) {
            auto sim = std::make_unique<BoardSimProcess>();
            if (twoNetworks)
                sim->setNetwork(int(i) + 1);
            QStringList simArgs{QStringLiteral("--lab-boards"), QString::number(shares[i])};
            if (oneIp)
                simArgs << QStringLiteral("--defaults")
                        << QStringLiteral("ip=") + QLatin1String(OneIp);
            if (!sim->start(simArgs, 60000)) {
                std::fprintf(stderr, "bench-search: %s\n", qPrintable(sim->errorString()));
                return std::nullopt;
            }
            sims.push_back(std::move(sim));
        }
        Scenario result;
        for (int run = 1; run <= runs; ++run) {
            discovery.BoardRemove();
            completeUs = 0;
            std::vector<qsizetype> marks;
            for (const auto &sim : sims)
                marks.push_back(sim->lines().size());
            const qint64 dropsBefore = udpReceiveBufferErrors();
            const qint64 heapBefore = heapInUse();
            session.operationState = OperationState::Searching;
            const qint64 findUs = nowUs();
            const QByteArray find = findRequest();
            if (sendThroughEach(adapters, [&](int index) { return link.broadcast(find, index); }) ==
                0) {
                std::fprintf(stderr, "bench-search: the broadcast failed\n");
                return std::nullopt;
            }
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            if (completeUs == 0)
                loop.exec();
            const qint64 endUs = completeUs != 0 ? completeUs : nowUs();
            session.operationState = OperationState::Idle;
            // What the search holds: the collection, then with the list's report made as
            // the window and vorlane search make it.
            const qint64 collected = heapInUse() - heapBefore;
            qint64 reported = 0;
            {
                const QByteArray csv = discovery.listCsv();
                QStringList notes;
                for (const QString &key : discovery.collection().keys())
                    notes << discovery.toolTip(key) << discovery.warnings(key);
                reported = heapInUse() - heapBefore;
            }
            result.peakHeap = std::max({result.peakHeap, collected, reported});

            // Every reply the simulator sent in this run, from its log.
            const auto isReply =
                BoardSimProcess::match(QStringLiteral("send"), QStringLiteral("IMIN"));
            qint64 firstReplyUs = 0, lastReplyUs = 0;
            int answering = 0;
            for (std::size_t k = 0; k < sims.size(); ++k) {
                sims[k]->waitForCount(isReply, shares[qsizetype(k)], 2000, marks[k]);
                for (const auto &line : sims[k]->lines().sliced(marks[k])) {
                    if (!isReply(line))
                        continue;
                    const qint64 t =
                        static_cast<qint64>(line.value(QLatin1String("t_us")).toDouble());
                    firstReplyUs = answering == 0 ? t : std::min(firstReplyUs, t);
                    lastReplyUs = std::max(lastReplyUs, t);
                    ++answering;
                }
            }
            const auto listed = static_cast<int>(discovery.collection().count());
            const double lagMs = double(endUs - lastReplyUs) / 1000.0;
            std::printf("run %d: %d of %d boards listed; last reply -> complete %.2f ms "
                        "(FIND -> first reply %.2f ms, first -> last reply %.2f ms); heap held "
                        "%.1f KiB, with the report %.1f KiB",
                        run, listed, answering, lagMs, double(firstReplyUs - findUs) / 1000.0,
                        double(lastReplyUs - firstReplyUs) / 1000.0, double(collected) / 1024.0,
                        double(reported) / 1024.0);
            const qint64 drops = udpReceiveBufferErrors() - dropsBefore;
            if (listed < answering)
                std::printf("; INCOMPLETE, %lld datagrams dropped for a full receive buffer",
                            static_cast<long long>(drops));
            std::printf("\n");
            std::fflush(stdout);
            if (listed == answering && answering == boards)
                result.lags.append(lagMs);
            else
                ++result.failures;
        }
        std::sort(result.lags.begin(), result.lags.end());
        if (!result.lags.isEmpty())
            std::printf("complete runs: %lld of %d; last reply -> complete: min %.2f ms, median "
                        "%.2f ms, max %.2f ms (goal: under 50 ms); peak heap held %.1f KiB\n",
                        static_cast<long long>(result.lags.size()), runs, result.lags.front(),
                        result.lags[result.lags.size() / 2], result.lags.back(),
                        double(result.peakHeap) / 1024.0);
        for (const auto &sim : sims) {
            if (!sim->stop())
                std::fprintf(stderr, "bench-search: %s\n", qPrintable(sim->errorString()));
        }
        return result;
    };
    const auto met = [](const Scenario &scenario) {
        return scenario.failures == 0 && !scenario.lags.isEmpty() && scenario.lags.back() < 50.0;
    };

    std::optional<Scenario> distinct, one;
    if (ips != QLatin1String("one") && !(distinct = runScenario(false)))
        return 1;
    if (ips != QLatin1String("distinct") && !(one = runScenario(true)))
        return 1;
    bool ok = (!distinct || met(*distinct)) && (!one || met(*one));
    if (distinct && one) {
        const double ratio =
            distinct->peakHeap > 0 ? double(one->peakHeap) / double(distinct->peakHeap) : 0.0;
        std::printf("peak heap, one IP / distinct IPs: %.1f KiB / %.1f KiB = %.2f (goal: at most "
                    "1.5)\n",
                    double(one->peakHeap) / 1024.0, double(distinct->peakHeap) / 1024.0, ratio);
        ok = ok && distinct->peakHeap > 0 && ratio <= 1.5;
    }
    return ok ? 0 : 1;
}
