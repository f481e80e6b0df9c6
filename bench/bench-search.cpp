// bench-search: how fast a broadcast search collects a thousand answering boards.
//
//     tools/lab/lab-run --boards 1000 -- build/default/bench/bench-search [--runs N]
//
// Starts the board simulator on every lab address, broadcasts FIND through ConfigLink and
// collects the answers with BoardDiscovery, as a search does. For each run it prints the
// boards listed out of the boards that answered, and the time from the last reply the
// simulator sent (its log's steady-clock stamps) to the moment the collection was
// complete. The goal is every board, within 50 ms of the last reply.

#include "BoardSimProcess.h"
#include "discovery/BoardDiscovery.h"
#include "protocol/ConfigLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/socket.h>

using namespace vorlane;
using vorlane::test::BoardSimProcess;

namespace {

qint64 nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The board list as a plain vector: the benchmark measures the protocol and the collection.
class PlainRows : public BoardListRows
{
public:
    void addRow(int, const QString &key) override { m_keys.append(key); }
    QString rowKey(int index) const override { return m_keys.value(index - 1); }
    int rowCount() const override { return static_cast<int>(m_keys.size()); }
    void removeAllRows() override { m_keys.clear(); }
    void selectRow(int) override {}

private:
    QStringList m_keys;
};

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
                  "       [--timeout MS] [--rcvbuf BYTES]\n"
                  "Starts N simulated boards (default: all lab addresses), broadcasts FIND R\n"
                  "times (default 5) and prints, per run, the boards listed out of the boards\n"
                  "answering and the time from the last reply to the complete collection.");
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
    const int boards =
        optionValue(args, QStringLiteral("--boards"), int(BoardSimProcess::labBoardIps().size()));
    const int runs = optionValue(args, QStringLiteral("--runs"), 5);
    const int timeoutMs = optionValue(args, QStringLiteral("--timeout"), 5000);
    if (boards < 1 || boards > BoardSimProcess::labBoardIps().size()) {
        std::fprintf(stderr, "bench-search: %d boards, but the lab has %lld addresses\n", boards,
                     static_cast<long long>(BoardSimProcess::labBoardIps().size()));
        return 2;
    }

    BoardSimProcess sim;
    if (!sim.start({QStringLiteral("--lab-boards"), QString::number(boards)}, 60000)) {
        std::fprintf(stderr, "bench-search: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    SessionState session;
    PlainRows rows;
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
    std::printf("bench-search: %d simulated boards, tool receive buffer %d bytes\n", boards,
                bufferSize);

    qint64 completeUs = 0;
    QEventLoop loop;
    QObject::connect(&link, &ConfigLink::searchReply, &link, [&](const BoardConfig &record) {
        discovery.BoardAdd(record);
        if (discovery.collection().count() == boards) {
            completeUs = nowUs();
            loop.quit();
        }
    });

    QList<double> lags;
    int failures = 0;
    for (int run = 1; run <= runs; ++run) {
        discovery.BoardRemove();
        completeUs = 0;
        const qsizetype mark = sim.lines().size();
        const qint64 dropsBefore = udpReceiveBufferErrors();
        session.operationState = Searching;
        const qint64 findUs = nowUs();
        if (!link.broadcast(findRequest())) {
            std::fprintf(stderr, "bench-search: the broadcast failed\n");
            return 1;
        }
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (completeUs == 0)
            loop.exec();
        const qint64 endUs = completeUs != 0 ? completeUs : nowUs();
        session.operationState = Idle;

        // Every reply the simulator sent in this run, from its log.
        const auto isReply = BoardSimProcess::match(QStringLiteral("send"), QStringLiteral("IMIN"));
        sim.waitForCount(isReply, boards, 2000, mark);
        qint64 firstReplyUs = 0, lastReplyUs = 0;
        int answering = 0;
        for (const auto &line : sim.lines().sliced(mark)) {
            if (!isReply(line))
                continue;
            const qint64 t = static_cast<qint64>(line.value(QLatin1String("t_us")).toDouble());
            firstReplyUs = answering == 0 ? t : std::min(firstReplyUs, t);
            lastReplyUs = std::max(lastReplyUs, t);
            ++answering;
        }
        const auto listed = static_cast<int>(discovery.collection().count());
        const double lagMs = double(endUs - lastReplyUs) / 1000.0;
        std::printf("run %d: %d of %d boards listed; last reply -> complete %.2f ms "
                    "(FIND -> first reply %.2f ms, first -> last reply %.2f ms)",
                    run, listed, answering, lagMs, double(firstReplyUs - findUs) / 1000.0,
                    double(lastReplyUs - firstReplyUs) / 1000.0);
        const qint64 drops = udpReceiveBufferErrors() - dropsBefore;
        if (listed < answering)
            std::printf("; INCOMPLETE, %lld datagrams dropped for a full receive buffer",
                        static_cast<long long>(drops));
        std::printf("\n");
        if (listed == answering && answering == boards)
            lags.append(lagMs);
        else
            ++failures;
    }
    std::sort(lags.begin(), lags.end());
    if (!lags.isEmpty())
        std::printf("complete runs: %lld of %d; last reply -> complete: min %.2f ms, median "
                    "%.2f ms, max %.2f ms (goal: under 50 ms)\n",
                    static_cast<long long>(lags.size()), runs, lags.front(), lags[lags.size() / 2],
                    lags.back());
    if (!sim.stop())
        std::fprintf(stderr, "bench-search: %s\n", qPrintable(sim.errorString()));
    return failures == 0 && !lags.isEmpty() && lags.back() < 50.0 ? 0 : 1;
}
