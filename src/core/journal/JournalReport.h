#pragma once

#include "JournalEntry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace vorlane {

// How the journal's entries are shown: the window's history table, vorlane history's lines,
// JSON and CSV.
namespace JournalReport {

// "Gravação", "Firmware", "Restauração".
QString operationText(const QString &operation);
// The outcome, or "Inacabada (o pedido saiu e o resultado não veio)".
QString resultText(const JournalEntry &entry);
// The time in the computer's time zone, "2026-12-13 09:24:01".
QString localTimeText(const JournalEntry &entry);
// "ana@bancada-3".
QString userText(const JournalEntry &entry);
// The changes, one line each ("Port: 1001 → 2001"), then the firmware file when there is one.
QStringList detailLines(const JournalEntry &entry);

// {"id", "time" (ISO 8601 UTC), "operation", "MAC", "user", "host", "program",
// "programVersion", "adapter", "outcome" (null while unfinished), "finished", "verified",
// "changes": [{"field", "before", "after"}], "firmware": {"name", "size", "sha256"} or null}.
QJsonObject toJson(const JournalEntry &entry);

// One row per entry: UTF-8 with a byte-order mark, ';' between fields, RFC 4180 quotes,
// CRLF line ends, formulas defused.
QByteArray toCsv(const QList<JournalEntry> &entries);

} // namespace JournalReport
} // namespace vorlane
