#include "ConsoleServices.h"

#include "status/StatusSession.h"

#include <QPointer>
#include <QTimer>

namespace vorlane::cli {

ConsoleServices::ConsoleServices(std::optional<QString> firmwareFile)
    : m_firmwareFile(std::move(firmwareFile))
    , m_echo(SystemEcho::Mode::EventLoop)
{}

bool ConsoleServices::pause(unsigned long ms, std::function<void()> next)
{
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, std::move(next));
    return false;
}

bool ConsoleServices::waitFor(EventWait &wait, std::function<void()> next)
{
    return m_timers.waitFor(wait, std::move(next));
}

void ConsoleServices::showInfo(const QString &prompt)
{
    m_messages << prompt;
}

void ConsoleServices::showReplyFailure(const QString &description)
{
    m_messages << description;
}

ConsoleServices::~ConsoleServices() = default;

void ConsoleServices::sendEcho(const QString &address, std::function<void(std::int32_t)> answered)
{
    m_echo.sendEcho(address, std::move(answered));
}

std::optional<QString> ConsoleServices::chooseFirmwareFile()
{
    // The file is named once; a second choice (after a missing file) is a cancellation.
    if (m_fileChosen)
        return std::nullopt;
    m_fileChosen = true;
    return m_firmwareFile;
}

void ConsoleServices::runStatusWindow(StatusSession &status, std::function<void()> closed)
{
    QPointer<StatusSession> watched(&status);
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
    QObject::connect(&status, &StatusSession::finishedChanged, &status, closeWhenFinished);
    if (status.isFinished())
        closeWhenFinished(true);
}

} // namespace vorlane::cli
