#pragma once

#include "CommissionPlan.h"
#include "CommissionTable.h"
#include "PlanReader.h"

#include <QList>
#include <optional>

namespace vorlane {

// The commissioning window's checked rows read as a plan, as a plan file is read.
struct TablePlan
{
    std::optional<CommissionPlan> plan;
    // The table rows in the plan, in its order: the checked rows whose cells pass.
    QList<int> rows;
    // Why others could have changed a template or a firmware file (FileTrust), each with the
    // file's path.
    QList<PlanProblem> fileWarnings;
};

// Reads the checked rows; a row whose cells fail the plan's checks gets the problem as its
// state and stays out. No plan when no row passes.
TablePlan readTablePlan(CommissionTable &table);

// Gives each row of the plan that a preparation refused the problem placed on its cell as its
// state.
void markRowErrors(CommissionTable &table, const TablePlan &plan,
                   const QList<PlanProblem> &errors);

// "Caption: problem": a problem as its row shows it, without its plan and line.
QString rowText(const PlanProblem &problem);

} // namespace vorlane
