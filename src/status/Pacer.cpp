#include "Pacer.h"

#include "EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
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
    if (wait.isEnded())
        return true;
    // A box that an event opens runs its own loop inside this one: quit() only marks this
    // loop, which returns once that box has closed, so the caller never goes on under it.
    QEventLoop loop;
    QObject::connect(&wait, &EventWait::ended, &loop, &QEventLoop::quit);
    loop.exec();
    return true;
}

bool TimerPacer::pause(unsigned long ms, std::function<void()> next)
{
    const auto interval =
        static_cast<int>(std::min<unsigned long>(ms, std::numeric_limits<int>::max()));
    QTimer::singleShot(interval, Qt::PreciseTimer, std::move(next));
    return false;
}

bool TimerPacer::waitFor(EventWait &wait, std::function<void()> next)
{
    if (wait.isEnded()) {
        QMetaObject::invokeMethod(&wait, std::move(next), Qt::QueuedConnection);
        return false;
    }
    QObject::connect(
        &wait, &EventWait::ended, &wait, std::move(next),
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    return false;
}

} // namespace vorlane
