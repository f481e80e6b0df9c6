#pragma once

#include "CommissionJob.h"
#include "CommissionPlan.h"
#include "PlanReader.h"
#include "config/RecordChanges.h"
#include "discovery/BoardListReport.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorlane {

// What a commissioning run is prepared from, besides the plan.
struct PreparationInput
{
    // The boards the search found, with the adapters they answered on.
    QList<ListedBoard> found;
    QList<QHostAddress> localAddresses;
    // The passwords given once for every row, "TCPPass=...".
    QStringList secrets;
    // --ip-from: rows without an IP cell are numbered from here.
    std::optional<QHostAddress> ipFrom;
};

struct PlanWarning
{
    // The boards it concerns; none for the plan as a whole.
    QStringList macs;
    QString text;
    // What it says of each of its boards, without naming the board.
    QString detail;
    // An address twice in the plan, or held by a board outside it or this computer: the run
    // refuses the plan unless duplicates are allowed.
    bool clash = false;
};

struct CommissionPreparation
{
    // The boards that answered, in plan order; rows[i] is the plan row of jobs[i].
    QList<CommissionJob> jobs;
    QList<int> rows;
    QList<QList<FieldChange>> changes;
    // Every row that cannot be prepared, with its MAC; nothing is sent then.
    QList<PlanProblem> errors;
    QList<PlanWarning> warnings;
    // Plan rows whose board did not answer (their MAC texts, in plan order), and found
    // boards that no row names (in answer order).
    QStringList missing;
    QStringList unplanned;
    // Plan rows whose board answered but gets nothing: more than one board answers with its
    // MAC, and every one of them would take the write. job: the board as found, no target.
    struct Refusal
    {
        int row;
        CommissionJob job;
        CommissionOutcome outcome;
    };
    QList<Refusal> refused;

    bool hasClash() const;
};

// Builds each row's target record as a write builds it: the board's reported record, the
// row's template over it (the board keeps its identity), then the row's cells and the
// passwords as settings, read back through the window's readers and checks.
CommissionPreparation prepareCommission(const CommissionPlan &plan, const PreparationInput &input);

} // namespace vorlane
