#include "Console.h"

#include <QJsonDocument>
#include <cstdio>
#include <unistd.h>

namespace vorlane::cli::Console {
namespace {

void write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void out(const QString &text)
{
    write(stdout, text);
}

void err(const QString &text)
{
    write(stderr, text);
}

void json(const QJsonObject &object)
{
    out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) +
        QLatin1Char('\n'));
}

bool outputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

} // namespace vorlane::cli::Console
