#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// Standard output, error and input as each system reaches them, one implementation per
// system, chosen when building (ConsoleDevicePosix.cpp, ConsoleDeviceWindows.cpp). Console.h
// decides what is written; this only carries it.
namespace vorlane::cli::ConsoleDevice {

enum class Stream
{
    Output,
    Error,
};

// Writes text and flushes it at once: UTF-8 bytes, or the characters themselves to a
// terminal that takes characters.
void write(Stream stream, const QString &text);
bool outputIsTerminal();
bool errorIsTerminal();

// Turns off the echo of what is typed while it lives, when standard input is a terminal.
class HiddenInput
{
public:
    HiddenInput();
    ~HiddenInput();
    HiddenInput(const HiddenInput &) = delete;
    HiddenInput &operator=(const HiddenInput &) = delete;
    bool isTerminal() const { return m_terminal; }

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
    bool m_terminal = false;
};

// One line of standard input, as UTF-8 bytes without its line feed; nullopt at the end of
// input with nothing read. Reads no further than the line feed.
std::optional<QByteArray> readInputLine();

} // namespace vorlane::cli::ConsoleDevice
