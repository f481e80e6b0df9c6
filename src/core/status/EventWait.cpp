#include "EventWait.h"

#include <QEventLoop>
#include <QTimer>

namespace vorlane {

void EventWait::end()
{
    if (m_ended)
        return;
    m_ended = true;
    Q_EMIT ended();
}

bool EventWait::run(int timeoutMs)
{
    if (m_ended)
        return true;
    // quit() only marks the loop: it returns once every loop that an event opened inside it
    // has returned, so the caller never goes on under a box.
    QEventLoop loop;
    connect(this, &EventWait::ended, &loop, &QEventLoop::quit);
    QTimer limit;
    if (timeoutMs >= 0) {
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(timeoutMs);
    }
    loop.exec();
    return m_ended;
}

} // namespace vorlane
