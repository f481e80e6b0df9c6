#include "EventWait.h"

namespace vorlane {

void EventWait::end()
{
    // The flag guards the signal: ended fires at most once per wait.
    if (m_ended)
        return;
    m_ended = true;
    Q_EMIT ended();
}

} // namespace vorlane
