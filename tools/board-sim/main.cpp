// vorlane-board-sim: simulated Vorlane boards on lab or loopback addresses (see --help).

#include "BoardSim.h"
#include "SimLog.h"
#include "SimOptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vorlane::sim;

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the log is flushed and closed properly.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// Each board holds three sockets and one per open connection; a thousand boards need more
// descriptors than the usual soft limit.
void raiseFileLimit(qsizetype boards)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const auto wanted = static_cast<rlim_t>(boards * 4 + 256);
    if (limit.rlim_cur >= wanted)
        return;
    limit.rlim_cur = std::min(limit.rlim_max, std::max(wanted, limit.rlim_cur));
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted)
        std::fprintf(stderr, "vorlane-board-sim: only %llu file descriptors for %lld boards\n",
                     static_cast<unsigned long long>(limit.rlim_cur),
                     static_cast<long long>(boards));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SimOptions options;
    if (const auto error = parseOptions(app.arguments().mid(1), options)) {
        std::fprintf(stderr, "vorlane-board-sim: %s\n", qPrintable(*error));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    }
    raiseFileLimit(options.boards.size());

    SimLog log;
    if (!log.open(options.logPath)) {
        std::fprintf(stderr, "vorlane-board-sim: cannot write %s: %s\n",
                     qPrintable(options.logPath), qPrintable(log.errorString()));
        return 1;
    }
    SimContext context;
    context.log = &log;
    context.replyBroadcast = options.replyBroadcast;
    context.quietOthers = options.quietOthers;
    context.loopbackOnly = !options.insideLab;
    context.firmwareDir = options.firmwareDir;

    if (!options.quiet) {
        if (context.loopbackOnly)
            std::fputs("vorlane-board-sim: outside the test lab: loopback only, no broadcasts\n",
                       stderr);
        constexpr qsizetype Listed = 20;
        for (qsizetype i = 0; i < std::min(options.boards.size(), Listed); ++i)
            std::fprintf(stderr, "  %s\n", qPrintable(describeBoard(options.boards[i])));
        if (options.boards.size() > Listed)
            std::fprintf(stderr, "  ... and %lld more\n",
                         static_cast<long long>(options.boards.size() - Listed));
    }

    BoardSim sim(options.boards, context);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "vorlane-board-sim: %s\n", qPrintable(error));
        return 1;
    }
    quitOnSignals(app);

    log.write({{QStringLiteral("event"), QStringLiteral("ready")},
               {QStringLiteral("boards"), sim.boardCount()},
               {QStringLiteral("pid"), QCoreApplication::applicationPid()}});
    log.flush();
    if (!options.readyFile.isEmpty()) {
        QFile ready(options.readyFile);
        if (!ready.open(QIODevice::WriteOnly | QIODevice::Truncate) || ready.write("ready\n") < 0) {
            std::fprintf(stderr, "vorlane-board-sim: cannot write %s\n",
                         qPrintable(options.readyFile));
            return 1;
        }
    }
    // With the log in a file, standard output carries the ready line for people and scripts.
    if (!options.quiet && !options.logPath.isEmpty() && options.logPath != QLatin1String("-")) {
        std::printf("vorlane-board-sim: %lld boards ready, log in %s\n",
                    static_cast<long long>(sim.boardCount()), qPrintable(options.logPath));
        std::fflush(stdout);
    }

    const int status = QCoreApplication::exec();
    log.flush();
    return status;
}
