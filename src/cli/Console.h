#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vorlane::cli {

// Standard output (results) and standard error (messages), UTF-8, flushed at once so that
// the two interleave as they happen. Board texts come from whoever answers a search, so
// nothing reaches the terminal as a control character: out() and err() show every C0 and C1
// control and DEL, all but the line feeds of the tool's own lines, as \xNN.
namespace Console {

// A text that came from a board, as it is shown: every control, line feed included, and DEL
// as \xNN, so that it can neither drive the terminal nor start a line of its own.
QString boardText(QStringView text);

void out(const QString &text);
void err(const QString &text);
// One JSON object on a line of its own; C1 controls and DEL escaped as \u0080... as well.
void json(const QJsonObject &object);
// Terminal control sequences of the tool's own (progress bars), written as they are. Any
// board text in them must have gone through boardText().
void terminalControl(const QString &text);
// Whether standard output is a terminal.
bool outputIsTerminal();
// The same on standard error, for progress that only a person at a terminal wants.
void errorTerminalControl(const QString &text);
bool errorIsTerminal();

// One line of standard input, without its line end; nullopt at its end. On a terminal the
// prompt goes to standard error and what is typed is not echoed.
std::optional<QString> readSecretLine(const QString &prompt);

} // namespace Console
} // namespace vorlane::cli
