/*
 * Writes the tool's CSV files: csvDocument turns the header and each row into one CRLF line
 * through a shared lambda, running each cell through spreadsheetText (reports only) and then
 * csvField.
 */
#include "CsvText.h"

namespace vorlane {

QString csvField(const QString &text)
{
    // Only text without ';', a quote, CR or LF goes out bare; "a;b" becomes "a;b" in quotes.
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled: ab"c becomes "ab""c".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString spreadsheetText(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // Empty text has no first character to test and passes unchanged.
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QByteArray csvDocument(const QStringList &header, const QList<QStringList> &rows, CsvFields fields)
{
    const auto line = [fields](const QStringList &cells) {
        QStringList quoted;
        for (const QString &cell : cells)
            quoted << csvField(fields == CsvFields::Report ? spreadsheetText(cell) : cell);
        return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    };
    QString text = line(header);
    for (const QStringList &row : rows)
        text += line(row);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace vorlane
