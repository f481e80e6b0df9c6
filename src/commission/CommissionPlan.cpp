/*
 * Writes a plan, or any header with rows, as semicolon-separated CSV: each cell goes through
 * csvField, lines end in CRLF, and the bytes start with a UTF-8 byte order mark.
 */
#include "CommissionPlan.h"

#include "discovery/BoardListReport.h"

namespace vorlane {

QString CommissionPlan::cellMessage(const PlanRow &row, const QString &column,
                                    const QString &problem) const
{
    // The same "file:line:column: problem" form that parsePlan uses for its errors.
    return QStringLiteral("%1:%2:%3: %4").arg(fileName).arg(row.line).arg(column, problem);
}

QByteArray planCsv(const QStringList &columns, const QList<QStringList> &rows)
{
    const auto line = [](const QStringList &cells) {
        QStringList quoted;
        for (const QString &cell : cells)
            quoted << csvField(cell);
        return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    };
    QString text = line(columns);
    for (const QStringList &row : rows)
        text += line(row);
    // parseCsv skips this leading byte order mark when the file is read back.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray planCsv(const CommissionPlan &plan)
{
    QList<QStringList> rows;
    for (const PlanRow &row : plan.rows)
        rows << row.cells;
    return planCsv(plan.columns, rows);
}

} // namespace vorlane
