#include "ConsoleDevice.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace vorlane::cli::ConsoleDevice {
namespace {

bool isConsole(HANDLE handle, DWORD *mode = nullptr)
{
    DWORD ignored = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
           ::GetConsoleMode(handle, mode ? mode : &ignored) != 0;
}

HANDLE handleOf(Stream stream)
{
    return ::GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// A file or pipe gets the same bytes as on other systems: no line feed becomes CR LF. A
// console gets its control sequences (the progress bar) interpreted.
void prepare(Stream stream)
{
    static bool prepared[2] = {false, false};
    bool &done = prepared[stream == Stream::Output ? 0 : 1];
    if (done)
        return;
    done = true;
    std::FILE *file = stream == Stream::Output ? stdout : stderr;
    ::_setmode(::_fileno(file), _O_BINARY);
    DWORD mode = 0;
    if (const HANDLE handle = handleOf(stream); isConsole(handle, &mode))
        ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

} // namespace

void write(Stream stream, const QString &text)
{
    prepare(stream);
    std::FILE *file = stream == Stream::Output ? stdout : stderr;
    if (const HANDLE handle = handleOf(stream); isConsole(handle)) {
        // A console takes characters, whatever its code page.
        std::fflush(file);
        DWORD written = 0;
        ::WriteConsoleW(handle, text.utf16(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file);
    std::fflush(file);
}

bool outputIsTerminal()
{
    return isConsole(handleOf(Stream::Output));
}

bool errorIsTerminal()
{
    return isConsole(handleOf(Stream::Error));
}

struct HiddenInput::Saved
{
    DWORD mode = 0;
};

HiddenInput::HiddenInput()
    : m_saved(std::make_unique<Saved>())
{
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    m_terminal = isConsole(input, &m_saved->mode);
    if (m_terminal)
        ::SetConsoleMode(input, m_saved->mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
}

HiddenInput::~HiddenInput()
{
    if (!m_terminal)
        return;
    ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), m_saved->mode);
    // The console does not echo the Enter either: the prompt's line ends here.
    write(Stream::Error, QStringLiteral("\n"));
}

std::optional<QByteArray> readInputLine()
{
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (isConsole(input)) {
        // A console gives characters, whatever its code page; one at a time, so that the
        // next line stays for the next field.
        QString line;
        for (;;) {
            wchar_t c = 0;
            DWORD read = 0;
            if (!::ReadConsoleW(input, &c, 1, &read, nullptr) || read == 0)
                return line.isEmpty() ? std::nullopt : std::optional(line.toUtf8());
            if (c == L'\n')
                return line.toUtf8();
            line += QChar(static_cast<char16_t>(c));
        }
    }
    QByteArray line;
    for (;;) {
        char c = 0;
        DWORD read = 0;
        if (!::ReadFile(input, &c, 1, &read, nullptr) || read == 0)
            return line.isEmpty() ? std::nullopt : std::optional(line);
        if (c == '\n')
            return line;
        line += c;
    }
}

} // namespace vorlane::cli::ConsoleDevice
