/*
 * Implements the console streams on POSIX systems. Each write goes to stdout or stderr as UTF-8
 * and is flushed at once, and isatty decides whether a stream is a terminal. HiddenInput saves the
 * terminal state, turns echo off while it lives and restores that state when destroyed.
 * readInputLine reads standard input one byte at a time.
 */
#include "ConsoleDevice.h"

#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace vorlane::cli::ConsoleDevice {

void write(Stream stream, const QString &text)
{
    std::FILE *file = stream == Stream::Output ? stdout : stderr;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file);
    std::fflush(file);
}

bool outputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

bool errorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

struct HiddenInput::Saved
{
    termios state{};
};

HiddenInput::HiddenInput()
    : m_saved(std::make_unique<Saved>())
{
    // The saved state is valid only when tcgetattr succeeds, so the destructor restores only a
    // state that was actually read.
    m_terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &m_saved->state) == 0;
    if (!m_terminal)
        return;
    termios quiet = m_saved->state;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still echoes the Enter, so the prompt's line ends when the user presses it.
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
}

HiddenInput::~HiddenInput()
{
    if (m_terminal)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &m_saved->state);
}

std::optional<QByteArray> readInputLine()
{
    // Byte by byte, so that the next line stays for the next field.
    QByteArray line;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        // A read interrupted by a signal is retried rather than treated as the end of input.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return line.isEmpty() ? std::nullopt : std::optional(line);
        if (c == '\n')
            return line;
        line += c;
    }
}

} // namespace vorlane::cli::ConsoleDevice
