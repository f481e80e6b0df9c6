#include "TablePlan.h"

#include "PlanReader.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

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

struct RowMessage
{
    int line = 0;
    QString text;
};

// "plano:LINE:COLUMN: problem" as the line and "Caption: problem".
std::optional<RowMessage> rowMessage(const QString &message)
{
    static const QRegularExpression pattern(
        QStringLiteral("^%1:(\\d+):([^:]+): (.*)$").arg(QRegularExpression::escape(PlanName)),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(message);
    if (!match.hasMatch())
        return std::nullopt;
    return RowMessage{match.captured(1).toInt(),
                      columnCaption(match.captured(2)) + QStringLiteral(": ") + match.captured(3)};
}

} // namespace

TablePlan readTablePlan(CommissionTable &table)
{
    TablePlan out;
    QList<int> rows = table.checkedRows();
    table.clearStates(rows);
    // The rows whose cells fail the plan's checks are refused; the others are read again.
    while (!rows.isEmpty()) {
        QList<int> lines;
        const QByteArray csv = table.planCsv(rows, &lines);
        const PlanReading reading = parsePlan(csv, PlanName, QDir::rootPath(), PlanFiles::AsChosen);
        if (reading.plan) {
            out.plan = reading.plan;
            out.rows = rows;
            out.fileWarnings = reading.warnings;
            return out;
        }
        QSet<int> refused;
        for (const QString &error : reading.errors) {
            const auto message = rowMessage(error);
            const qsizetype at = message ? lines.indexOf(message->line) : -1;
            if (at < 0)
                continue;
            const int row = rows[at];
            table.setState(row, message->text, true, {message->text});
            refused.insert(row);
        }
        if (refused.isEmpty()) {
            // A problem of no row: every row says it.
            for (const int row : std::as_const(rows))
                table.setState(row, reading.errors.value(0), true, reading.errors);
            return out;
        }
        rows.removeIf([&](int row) { return refused.contains(row); });
    }
    return out;
}

void markRowErrors(CommissionTable &table, const TablePlan &plan, const QStringList &errors)
{
    if (!plan.plan)
        return;
    QHash<QString, int> rowOfMac;
    for (const int row : plan.rows)
        rowOfMac.insert(table.row(row).board.key, row);
    for (const QString &error : errors) {
        const auto message = rowMessage(error);
        if (!message)
            continue;
        for (const PlanRow &planRow : plan.plan->rows) {
            if (planRow.line == message->line && rowOfMac.contains(planRow.mac))
                table.setState(rowOfMac.value(planRow.mac), message->text, true, {message->text});
        }
    }
}

} // namespace vorlane
