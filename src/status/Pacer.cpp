#include "Pacer.h"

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

bool TimerPacer::pause(unsigned long ms, std::function<void()> next)
{
    const auto interval =
        static_cast<int>(std::min<unsigned long>(ms, std::numeric_limits<int>::max()));
    QTimer::singleShot(interval, Qt::PreciseTimer, std::move(next));
    return false;
}

} // namespace vorlane
