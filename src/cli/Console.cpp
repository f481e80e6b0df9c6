#include "Console.h"

#include "ConsoleDevice.h"

#include <QJsonDocument>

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

using ConsoleDevice::Stream;

} // namespace

QString boardText(QStringView text)
{
    return replaceControls(text, false, hexEscape);
}

void out(const QString &text)
{
    ConsoleDevice::write(Stream::Output, replaceControls(text, true, hexEscape));
}

void err(const QString &text)
{
    ConsoleDevice::write(Stream::Error, replaceControls(text, true, hexEscape));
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
    ConsoleDevice::write(Stream::Output, text + QLatin1Char('\n'));
}

void terminalControl(const QString &text)
{
    ConsoleDevice::write(Stream::Output, text);
}

bool outputIsTerminal()
{
    return ConsoleDevice::outputIsTerminal();
}

void errorTerminalControl(const QString &text)
{
    ConsoleDevice::write(Stream::Error, text);
}

bool errorIsTerminal()
{
    return ConsoleDevice::errorIsTerminal();
}

std::optional<QString> readSecretLine(const QString &prompt)
{
    std::optional<QByteArray> line;
    {
        const ConsoleDevice::HiddenInput hidden;
        // Echo off before the prompt: nothing typed after it is ever shown.
        if (hidden.isTerminal())
            err(prompt);
        line = ConsoleDevice::readInputLine();
    }
    if (!line)
        return std::nullopt;
    if (line->endsWith('\r'))
        line->chop(1);
    return QString::fromUtf8(*line);
}

} // namespace vorlane::cli::Console
