#pragma once

#include <QtGlobal>

namespace vorlane::test {

// Socket tests run only inside the test lab's network namespace (tools/lab/lab-run), where
// no packet can reach a real network. Outside it they refuse to open anything.
inline bool insideLab()
{
    return qEnvironmentVariableIntValue("LAB_NETNS") == 1;
}

} // namespace vorlane::test

#define VORLANE_REQUIRE_LAB()                                                                      \
    do {                                                                                           \
        if (!vorlane::test::insideLab())                                                           \
            QFAIL("socket test outside the lab: run it through tools/lab/lab-run");                \
    } while (false)
