#pragma once

#include "BoardLink.h"
#include "commission/CommissionJob.h"
#include "commission/CommissionPreparation.h"
#include "config/RecordChanges.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vorlane::cli {

class CliJournal;

// A prepared commissioning run, handed from the command's preparation to its execution.
struct CommissionRunRequest
{
    // The link whose search found the boards (its bound socket carries the run).
    BoardLink *link = nullptr;
    // One job per board that answered, in plan order, and each one's changes.
    QList<CommissionJob> jobs;
    QList<QList<FieldChange>> changes;
    // Plan rows whose board did not answer: their MAC, Tag and Local ("Não encontrado").
    struct MissingRow
    {
        QString mac;
        QString tag;
        QString location;
    };
    QList<MissingRow> missing;
    // Boards that answered and get nothing (their MAC answered by more than one board).
    QList<CommissionPreparation::Refusal> refused;
    // Found boards that no row names.
    QStringList unplanned;
    // The warnings already shown, for the JSON object.
    QStringList warnings;
    int rebootWaitSeconds = 60;
    int searchWaitMs = 1000;
    QString reportPath; // empty: no report
    bool json = false;
    QString commandName = QStringLiteral("commission");
    // Where the run's writes and uploads are journaled; null: nowhere.
    CliJournal *journal = nullptr;
};

// Runs the jobs through the commissioning engine: a line per board as each finishes, a
// summary, the report file and the JSON object. Returns the exit status: 0 when every
// board is done or unchanged, else the highest status of any board (missing ones count).
int runCommission(const CommissionRunRequest &request);

} // namespace vorlane::cli
