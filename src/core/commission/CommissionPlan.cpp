#include "CommissionPlan.h"

#include "protocol/CsvText.h"

namespace vorlane {

QString CommissionPlan::cellMessage(const PlanRow &row, const QString &column,
                                    const QString &problem) const
{
    return QStringLiteral("%1:%2:%3: %4").arg(fileName).arg(row.line).arg(column, problem);
}

QByteArray planCsv(const QStringList &columns, const QList<QStringList> &rows)
{
    return csvDocument(columns, rows, CsvFields::AsWritten);
}

QByteArray planCsv(const CommissionPlan &plan)
{
    QList<QStringList> rows;
    for (const PlanRow &row : plan.rows)
        rows << row.cells;
    return planCsv(plan.columns, rows);
}

} // namespace vorlane
