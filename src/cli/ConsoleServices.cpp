#include "ConsoleServices.h"

namespace vorlane::cli {

ConsoleServices::ConsoleServices(std::optional<QString> firmwareFile)
    : m_firmwareFile(std::move(firmwareFile))
    , m_echo(SystemEcho::Mode::EventLoop)
{}

void ConsoleServices::showInfo(const QString &prompt)
{
    m_messages << prompt;
}

std::optional<QString> ConsoleServices::chooseFirmwareFile()
{
    // The file is named once; a second choice (after a missing file) is a cancellation.
    if (m_fileChosen)
        return std::nullopt;
    m_fileChosen = true;
    return m_firmwareFile;
}

} // namespace vorlane::cli
