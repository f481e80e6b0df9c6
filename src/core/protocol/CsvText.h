#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The CSV files the tool writes (the board list, plans, commissioning reports, the journal's
// history): UTF-8 with a byte-order mark, ';' between fields, CRLF line ends, RFC 4180 quotes.

namespace vorlane {

// One field of a ';'-separated CSV row, quoted as RFC 4180 quotes it when it must be.
QString csvField(const QString &text);

// A spreadsheet takes a field that starts with '=', '+', '-', '@', a tab or a carriage
// return as a formula. Reports put an apostrophe before every such field, whatever it
// holds ("-1" too): the spreadsheet shows the text as it is.
QString spreadsheetText(const QString &text);

enum class CsvFields
{
    AsWritten, // read back by the tool (plans): every field as it is
    Report,    // opened in spreadsheets: formulas defused by spreadsheetText
};

// The whole file: the header row, then a row per entry.
QByteArray csvDocument(const QStringList &header, const QList<QStringList> &rows, CsvFields fields);

} // namespace vorlane
