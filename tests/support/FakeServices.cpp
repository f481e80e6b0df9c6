/*
 * Stands in for a command's services in tests. Each request is noted in events, passed to noted,
 * kept in its own list and answered from the scripted fields. Pauses and waits go to the timer
 * pacer when nonBlocking is set, otherwise to the blocking pacer. runStatusWindow either hands the
 * status to statusWindows or attaches the recorder, which presses Close once the outcome has
 * stood. It then returns at once (nonBlocking) or waits for the status to unload before calling
 * closed.
 */
#include "FakeServices.h"

#include "status/EventWait.h"

#include <QTimer>

namespace vorlane::test {

// settleMs and boundMs go straight to the recorder: how long a finished outcome must stand before
// Close is pressed, and how long before an unfinished run is ended by force.
FakeServices::FakeServices(int settleMs, int boundMs)
    : recorder(settleMs, boundMs)
{}

void FakeServices::note(const QString &event)
{
    // The entry is appended before noted runs, so the callback already sees it in events.
    events << event;
    if (noted)
        noted(event);
}

void FakeServices::processEvents()
{
    // Under nonBlocking this does nothing: the caller's own event loop drives the timers.
    if (!nonBlocking)
        m_blocking.processEvents();
}

bool FakeServices::pause(unsigned long ms, std::function<void()> next)
{
    // Noted whichever pacer is used; pause(250, ...) records "pause:250".
    note(QStringLiteral("pause:%1").arg(ms));
    if (nonBlocking)
        return m_timers.pause(ms, std::move(next));
    return m_blocking.pause(ms, std::move(next));
}

bool FakeServices::waitFor(EventWait &wait, std::function<void()> next)
{
    if (nonBlocking)
        return m_timers.waitFor(wait, std::move(next));
    return m_blocking.waitFor(wait, std::move(next));
}

void FakeServices::showInfo(const QString &prompt)
{
    note(QStringLiteral("info:") + prompt);
    infos << prompt;
}

void FakeServices::showReplyFailure(const QString &description)
{
    note(QStringLiteral("failure:") + description);
    replyFailures << description;
}

void FakeServices::focusAddressBox(AddressBox box)
{
    const QString name = addressBoxName(box).toString();
    note(QStringLiteral("focus:") + name);
    focusRequests << name;
    if (focus)
        focus(box);
}

void FakeServices::sendEcho(const QString &address, std::function<void(std::int32_t)> answered)
{
    note(QStringLiteral("echo:") + address);
    echoTargets << address;
    // The answer comes before sendEcho returns, with echoStatus as it stands at the call.
    answered(echoStatus);
}

std::optional<QString> FakeServices::chooseFirmwareFile()
{
    note(QStringLiteral("file"));
    ++dialogOpens;
    // An empty queue means cancelled, but the opening is still counted in dialogOpens and events.
    if (fileAnswers.empty())
        return std::nullopt;
    const std::optional<QString> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

void FakeServices::runStatusWindow(OperationStatus &status, std::function<void()> closed)
{
    note(QStringLiteral("status"));
    // Here the recorder is not attached, so run() stays unopened and records nothing.
    if (statusWindows) {
        if (statusShown)
            statusShown(status);
        statusWindows->runStatusWindow(status, std::move(closed));
        return;
    }
    // The recorder's Close press calls cmdOK_Click directly, with no window.
    recorder.attach(status, [&status] { status.cmdOK_Click(); });
    if (statusShown)
        statusShown(status);
    if (nonBlocking) {
        // Later, from the event loop: the command may be destroyed once it hears of it.
        QObject::connect(&status, &OperationStatus::unloaded, &status,
                         [closed] { QTimer::singleShot(0, closed); });
        return;
    }
    EventWait unloaded;
    unloaded.endWhen(&status, &OperationStatus::unloaded,
                     [&status] { return status.isUnloaded(); });
    // This blocks until the status reports it has unloaded, which follows the recorder's Close
    // press or its forced end after the bound. Only then is closed called.
    unloaded.run();
    closed();
}

} // namespace vorlane::test
