#pragma once

#include "ping/EchoService.h"
#include "status/CommandServices.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace vorlane::cli {

// The board commands' services on the command line: messages are kept for the command to
// report, pauses are timers and the echo waits in the event loop (so that many uploads run
// at once on one thread), the firmware file is the one named on the command line, and the status
// runs without a window: Close is pressed as soon as it shows its outcome.
class ConsoleServices : public CommandServices
{
public:
    explicit ConsoleServices(std::optional<QString> firmwareFile = std::nullopt);
    ~ConsoleServices() override;

    void processEvents() override {}
    bool pause(unsigned long ms, std::function<void()> next) override;
    bool waitFor(EventWait &wait, std::function<void()> next) override;
    void showInfo(const QString &prompt) override;
    void showReplyFailure(const QString &description) override;
    void focusControl(QStringView) override {}
    void sendEcho(const QString &address, std::function<void(std::int32_t)> answered) override;
    std::optional<QString> chooseFirmwareFile() override;
    void runStatusWindow(StatusSession &status, std::function<void()> closed) override;

    // What the command told the user, in order.
    const QStringList &messages() const { return m_messages; }

private:
    std::optional<QString> m_firmwareFile;
    bool m_fileChosen = false;
    QStringList m_messages;
    TimerPacer m_timers;
    SystemEcho m_echo;
};

} // namespace vorlane::cli
