// vorlane-board-sim: simulated Vorlane boards on lab or loopback addresses (see --help).

#include "BoardSim.h"
#include "SimLog.h"
#include "SimOptions.h"
#include "SimSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

using namespace vorlane::sim;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SimOptions options;
    // The program name is dropped before parsing. Exit status 2 marks bad arguments, and 1 marks a
    // failure once running.
    if (const auto error = parseOptions(app.arguments().mid(1), options)) {
        std::fprintf(stderr, "vorlane-board-sim: %s\n", qPrintable(*error));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    }
    // This must run before sim.start() opens any socket, so the limit is already raised when the
    // boards bind.
    MakeRoomForBoards(options.boards.size());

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
    // Unless the options say the process is inside the lab, boards stay on loopback.
    context.loopbackOnly = !options.insideLab;
    context.firmwareDir = options.firmwareDir;

    if (!options.quiet) {
        if (context.loopbackOnly)
            std::fputs("vorlane-board-sim: outside the test lab: loopback only, no broadcasts\n",
                       stderr);
        // At most 20 boards are described: 25 boards print 20 lines and then "... and 5 more".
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
    // The interrupt handler is installed only after every board started; an earlier Ctrl-C ends
    // the process the default way.
    QuitOnInterrupt(app);

    // The ready event is flushed before the ready file is written, so whoever sees the file also
    // finds the line in the log.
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

    // The second flush keeps the events written while the loop ran, up to the quit.
    const int status = QCoreApplication::exec();
    log.flush();
    return status;
}
