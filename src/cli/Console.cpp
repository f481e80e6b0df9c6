#include "Console.h"

#include <QJsonDocument>
#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace vorlane::cli::Console {
namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Every control is shown as escape(c); a line feed stays one when lineFeeds is set.
template <typename Escape> QString replaceControls(QStringView text, bool lineFeeds, Escape escape)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isControl(c) && !(lineFeeds && c == u'\n'))
            shown += escape(c);
        else
            shown += ch;
    }
    return shown;
}

QString hexEscape(char16_t c)
{
    return QStringLiteral("\\x") +
           QStringLiteral("%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0')).toUpper();
}

void write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString boardText(QStringView text)
{
    return replaceControls(text, false, hexEscape);
}

void out(const QString &text)
{
    write(stdout, replaceControls(text, true, hexEscape));
}

void err(const QString &text)
{
    write(stderr, replaceControls(text, true, hexEscape));
}

void json(const QJsonObject &object)
{
    // The document escapes C0 controls itself; C1 controls and DEL can stand only inside
    // strings, where \u00NN means the same character.
    const QString text = replaceControls(
        QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)), false,
        [](char16_t c) {
            return QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
        });
    write(stdout, text + QLatin1Char('\n'));
}

void terminalControl(const QString &text)
{
    write(stdout, text);
}

bool outputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

void errorTerminalControl(const QString &text)
{
    write(stderr, text);
}

bool errorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

std::optional<QString> readSecretLine(const QString &prompt)
{
    termios saved{};
    const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        // Echo off before the prompt: nothing typed after it is ever shown.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        err(prompt);
    }
    // Byte by byte, so that the next line stays for the next field.
    QByteArray line;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ended = line.isEmpty();
            break;
        }
        if (c == '\n')
            break;
        line += c;
    }
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (ended)
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace vorlane::cli::Console
