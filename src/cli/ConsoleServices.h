#pragma once

#include "ping/SystemEcho.h"
#include "status/CommandServices.h"

#include <QStringList>
#include <optional>

namespace vorlane::cli {

// The board commands' services on the command line: messages are kept for the command to
// report, pauses are timers and the echo waits in the event loop (so that many uploads run
// at once on one thread), the firmware file is the one named on the command line, and the status
// runs without a window: Close is pressed as soon as it shows its outcome.
class ConsoleServices : public Prompts
{
public:
    explicit ConsoleServices(std::optional<QString> firmwareFile = std::nullopt);

    void showInfo(const QString &prompt) override;
    std::optional<QString> chooseFirmwareFile() override;

    CommandServices services() { return {*this, m_echo, m_timers, m_display}; }

    // What the command told the user, in order.
    const QStringList &messages() const { return m_messages; }

private:
    std::optional<QString> m_firmwareFile;
    bool m_fileChosen = false;
    QStringList m_messages;
    TimerPacer m_timers;
    SystemEcho m_echo;
    HeadlessStatusDisplay m_display;
};

} // namespace vorlane::cli
