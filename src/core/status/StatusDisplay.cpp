#include "StatusDisplay.h"

#include "OperationStatus.h"

#include <QPointer>
#include <QTimer>

namespace vorlane {

void HeadlessStatusDisplay::runStatusWindow(OperationStatus &status, std::function<void()> closed)
{
    QPointer<OperationStatus> watched(&status);
    const auto closeWhenFinished = [watched, closed](bool finished) {
        if (!finished)
            return;
        // From the event loop, once the status's own handler is over.
        QTimer::singleShot(0, [watched, closed] {
            if (!watched || watched->isUnloaded() || !watched->isFinished())
                return;
            watched->cmdOK_Click();
            closed();
        });
    };
    QObject::connect(&status, &OperationStatus::finishedChanged, &status, closeWhenFinished);
    if (status.isFinished())
        closeWhenFinished(true);
}

} // namespace vorlane
