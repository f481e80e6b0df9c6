/*
 * Gives the POSIX side of the simulator's system needs. SIGINT and SIGTERM become one byte written
 * into a socket pair, whose read end a QSocketNotifier watches, so the quit runs on the event
 * loop's thread and not inside the signal handler. The soft file-descriptor limit is raised to fit
 * the board count, and namespaces are compared through the /proc links of both processes.
 */
#include "SimSystem.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlane::sim {
namespace {

// Both ends stay -1 until QuitOnInterrupt creates the pair: the handler writes to end 1 and the
// notifier watches end 0.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The handler does nothing but one write() call, which may be made from a signal handler; its
    // result is ignored.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// The identity of a process's network namespace, "net:[inode]"; empty when unreadable.
QByteArray namespaceOf(const QByteArray &pid)
{
    char target[64] = {};
    const QByteArray link = "/proc/" + pid + "/ns/net";
    // readlink() does not add a terminating NUL, so the length is passed explicitly; the size
    // minus one keeps the last zeroed byte.
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

} // namespace

void QuitOnInterrupt(QCoreApplication &app)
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

void MakeRoomForBoards(qsizetype boards)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    // Four descriptors per board plus 256 spare: for example, 100 boards want 656.
    const auto wanted = static_cast<rlim_t>(boards * 4 + 256);
    if (limit.rlim_cur >= wanted)
        return;
    // The soft limit can only go up to the hard limit: with soft 256 and hard 512, 100 boards get
    // 512 and the warning below.
    limit.rlim_cur = std::min(limit.rlim_max, std::max(wanted, limit.rlim_cur));
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted)
        std::fprintf(stderr, "vorlane-board-sim: only %llu file descriptors for %lld boards\n",
                     static_cast<unsigned long long>(limit.rlim_cur),
                     static_cast<long long>(boards));
}

bool InNetworkNamespaceOf(const QString &pid)
{
    const QByteArray theirs = namespaceOf(pid.toLatin1());
    // Both links must be readable, because two empty results would otherwise compare equal.
    return !pid.isEmpty() && !theirs.isEmpty() && theirs == namespaceOf("self");
}

} // namespace vorlane::sim
