/*
 * Runs a nested event loop polled by a 2 ms timer, quit either by done() or by the single-shot
 * time-out.
 */
#include "RunEventsUntil.h"

#include <QEventLoop>
#include <QTimer>

namespace vorlane {

bool RunEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Checked again, so a time-out that races done() still reports it.
    return done();
}

} // namespace vorlane
