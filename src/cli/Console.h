#pragma once

#include <QJsonObject>
#include <QString>

namespace vorlane::cli {

// Standard output (results) and standard error (messages), UTF-8, flushed at once so that
// the two interleave as they happen.
namespace Console {

void out(const QString &text);
void err(const QString &text);
// One JSON object on a line of its own.
void json(const QJsonObject &object);
// Whether standard output is a terminal.
bool outputIsTerminal();

} // namespace Console
} // namespace vorlane::cli
