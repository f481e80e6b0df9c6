#include "TablePlan.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace vorlane {
namespace {

// How the rows' messages name the plan the table makes; only the row's own part is shown.
const QString PlanName = QStringLiteral("plano");

// The table's caption of a plan column, for the row's state.
QString columnCaption(const QString &column)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("IP"), QStringLiteral("IP novo")},
        {QStringLiteral("Subnet"), QStringLiteral("Máscara")},
        {QStringLiteral("GW"), QStringLiteral("Gateway")},
        {QStringLiteral("Template"), QStringLiteral("Modelo")},
    };
    return captions.value(column, column);
}

} // namespace

QString rowText(const PlanProblem &problem)
{
    return columnCaption(problem.column) + QStringLiteral(": ") + problem.text;
}

TablePlan readTablePlan(CommissionTable &table)
{
    TablePlan out;
    QList<int> rows = table.checkedRows();
    table.clearStates(rows);
    // The rows whose cells fail the plan's checks are refused; the others are read again.
    while (!rows.isEmpty()) {
        const QList<CsvRecord> records = table.planRecords(rows);
        const PlanReading reading =
            parsePlanRecords(records, PlanName, QDir::rootPath(), PlanFiles::AsChosen);
        if (reading.plan) {
            out.plan = reading.plan;
            out.rows = rows;
            out.fileWarnings = reading.warnings;
            return out;
        }
        QSet<int> refused;
        for (const PlanProblem &error : reading.errors) {
            // The records after the header are the rows, in order.
            const auto record =
                std::find_if(records.cbegin() + 1, records.cend(),
                             [&](const CsvRecord &r) { return r.line == error.line; });
            if (error.column.isEmpty() || record == records.cend())
                continue;
            const int row = rows[record - records.cbegin() - 1];
            table.setState(row, rowText(error), true, {rowText(error)});
            refused.insert(row);
        }
        if (refused.isEmpty()) {
            // A problem of no row: every row says it.
            const QStringList texts = messages(reading.errors);
            for (const int row : std::as_const(rows))
                table.setState(row, texts.value(0), true, texts);
            return out;
        }
        rows.removeIf([&](int row) { return refused.contains(row); });
    }
    return out;
}

void markRowErrors(CommissionTable &table, const TablePlan &plan,
                   const QList<PlanProblem> &errors)
{
    QHash<QString, int> rowOfMac;
    for (const int row : plan.rows)
        rowOfMac.insert(table.row(row).board.key, row);
    for (const PlanProblem &error : errors) {
        if (const int row = rowOfMac.value(error.mac, -1); row >= 0 && !error.column.isEmpty())
            table.setState(row, rowText(error), true, {rowText(error)});
    }
}

} // namespace vorlane
