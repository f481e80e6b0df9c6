#pragma once

#include <QtGlobal>

namespace vorlane::test {

// Socket tests run only inside the test lab's network namespace (tools/lab/lab-run), where
// no packet can reach a real network. Outside it they refuse to open anything.
inline bool insideLab()
{
    return qEnvironmentVariableIntValue("LAB_NETNS") == 1;
}

// The lab's board namespaces are entered with Linux's nsenter. A Windows program under Wine
// starts a Linux program without a process handle, so it could neither wait for nor stop
// it, and the Windows simulator takes no --lab-net.
inline constexpr bool boardNamespacesReachable()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

} // namespace vorlane::test

#define VORLANE_REQUIRE_LAB()                                                                      \
    do {                                                                                           \
        if (!vorlane::test::insideLab())                                                           \
            QFAIL("socket test outside the lab: run it through tools/lab/lab-run");                \
    } while (false)

// For a test whose boards all stand in a board namespace (lab-run --board-ns): skipped on
// Windows, with what stands in for it there.
#define VORLANE_REQUIRE_BOARD_NAMESPACES(instead)                                                  \
    do {                                                                                           \
        if (!vorlane::test::boardNamespacesReachable())                                            \
            QSKIP("Windows: the simulated boards stand in the lab's board namespaces, which "      \
                  "only Linux's nsenter enters and which a Windows program under Wine cannot "     \
                  "start a simulator in (a Linux process started from Wine has no handle to "      \
                  "wait for or stop, the Windows simulator takes no --lab-net); " instead);        \
    } while (false)
