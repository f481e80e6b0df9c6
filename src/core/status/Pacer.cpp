/*
 * Two pacers: BlockingPacer sleeps the thread and runs each wait in place, returning true so the
 * caller goes on itself, while TimerPacer schedules next on the event loop and returns false.
 */
#include "Pacer.h"

#include "EventWait.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <limits>

namespace vorlane {

void BlockingPacer::processEvents()
{
    QCoreApplication::processEvents();
}

bool BlockingPacer::pause(unsigned long ms, std::function<void()>)
{
    QThread::msleep(ms);
    return true;
}

bool BlockingPacer::waitFor(EventWait &wait, std::function<void()>)
{
    wait.run();
    return true;
}

bool TimerPacer::pause(unsigned long ms, std::function<void()> next)
{
    // QTimer takes an int, so a longer pause is cut to INT_MAX ms.
    const auto interval =
        static_cast<int>(std::min<unsigned long>(ms, std::numeric_limits<int>::max()));
    QTimer::singleShot(interval, Qt::PreciseTimer, std::move(next));
    return false;
}

bool TimerPacer::waitFor(EventWait &wait, std::function<void()> next)
{
    if (wait.isEnded()) {
        // An ended wait still has next queued, so next never runs inside the caller's frame.
        QMetaObject::invokeMethod(&wait, std::move(next), Qt::QueuedConnection);
        return false;
    }
    QObject::connect(
        &wait, &EventWait::ended, &wait, std::move(next),
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    return false;
}

} // namespace vorlane
