/*
 * Presses Close on the status's behalf once it has finished, from a queued call, then calls
 * closed.
 */
#include "StatusDisplay.h"

#include "StatusSession.h"

#include <QPointer>
#include <QTimer>

namespace vorlane {

void HeadlessStatusDisplay::runStatusWindow(StatusSession &status, std::function<void()> closed)
{
    QPointer<StatusSession> watched(&status);
    const auto closeWhenFinished = [watched, closed](bool finished) {
        if (!finished)
            return;
        // From the event loop, once the status's own handler is over.
        QTimer::singleShot(0, [watched, closed] {
            // QPointer catches a status deleted before the queued call; an unload or a new ShowMsg
            // in between cancels the press.
            if (!watched || watched->isUnloaded() || !watched->isFinished())
                return;
            watched->cmdOK_Click();
            closed();
        });
    };
    QObject::connect(&status, &StatusSession::finishedChanged, &status, closeWhenFinished);
    // A status finished before the connection emits no change, so it is handled at once.
    if (status.isFinished())
        closeWhenFinished(true);
}

} // namespace vorlane
