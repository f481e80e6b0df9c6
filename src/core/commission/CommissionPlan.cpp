/*
 * Writes a plan back as CSV, from the plan's own columns and each row's cells as they were read.
 */
#include "CommissionPlan.h"

#include "protocol/CsvText.h"

namespace vorlane {

QByteArray planCsv(const QStringList &columns, const QList<QStringList> &rows)
{
    return csvDocument(columns, rows, CsvFields::AsWritten);
}

QByteArray planCsv(const CommissionPlan &plan)
{
    QList<QStringList> rows;
    // The raw cells are used rather than the parsed settings, so the saved file reads back as the
    // same plan.
    for (const PlanRow &row : plan.rows)
        rows << row.cells;
    return planCsv(plan.columns, rows);
}

} // namespace vorlane
