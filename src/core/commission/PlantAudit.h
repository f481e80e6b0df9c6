#pragma once

#include "CommissionPlan.h"
#include "CommissionReport.h"
#include "PlanReader.h"
#include "config/RecordChanges.h"
#include "discovery/BoardListReport.h"
#include "journal/JournalEntry.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace vorlane {

// What a search found of a board against what it should hold.
enum class AuditVerdict
{
    Conforming, // it holds what it should
    Different,  // it answered with something else
    Absent,     // it should be there and did not answer
    Unknown,    // it answered and nothing says what it should hold
};

// "Conforme", "Diferente", "Ausente", "Desconhecido".
QString auditVerdictText(AuditVerdict verdict);

// Where a board's expected record comes from.
enum class AuditSource
{
    None,
    Plan,    // the plan's row, prepared as commissioning prepares it
    Journal, // the record of the board's last verified write
};

struct AuditBoard
{
    QString mac;
    QString tag;
    QString location;
    AuditVerdict verdict = AuditVerdict::Unknown;
    AuditSource source = AuditSource::None;
    int planLine = 0;                    // the plan row's line, with source Plan
    std::optional<QUuid> entry;          // the journal entry, with source Journal
    std::optional<BoardConfig> reported; // as the search found it; empty when absent
    // What it should hold, as far as it is known (a plan row of a board that did not answer
    // has none).
    std::optional<BoardConfig> expected;
    QString expectedIp; // the address it should report, when known
    // Each field that differs, expected → reported (a password as "(alterada)").
    QList<FieldChange> differences;
    // Why the board is different beyond its fields: more than one board answers with its MAC.
    QString problem;

    // The lines for the window's pane and the text output: the differences, the problem, then
    // where the expected record comes from.
    QStringList details() const;
    // The reported address, or the expected one of an absent board.
    QString ip() const;
    // {"MAC", "Tag", "Local", "IP", "Version", "verdict", "source", "entry", "differences",
    // "problem"}; a difference as {"field", "expected", "reported"}.
    QJsonObject toJson() const;
};

struct AuditInput
{
    // The plan, or null to expect every board with a verified write in the journal.
    const CommissionPlan *plan = nullptr;
    // The boards one search found, in answer order.
    QList<ListedBoard> found;
    // The journal's entries, newest first.
    QList<JournalEntry> journal;
};

struct PlantAudit
{
    // Plan rows in plan order, then the other boards found in answer order, then (without a
    // plan) the journal's boards that did not answer.
    QList<AuditBoard> boards;
    // Plan rows that cannot be prepared for their board, "FILE:LINE:COLUMN: problem".
    QList<PlanProblem> errors;

    bool conforming() const;
    qsizetype count(AuditVerdict verdict) const;
    // "Conformes: 3, diferentes: 1, ausentes: 0, desconhecidos: 1".
    QString summary() const;
    // The customer's report, in the commissioning report's columns; time: when the search ran.
    QList<CommissionReportRow> reportRows(const QDateTime &time) const;
};

// The journal's last verified write of each board, by MAC: writes and restores that the board
// was seen to hold afterwards.
QHash<QString, JournalEntry> lastVerifiedWrites(const QList<JournalEntry> &entries);

// One verdict for every board found and every board expected.
PlantAudit auditPlant(const AuditInput &input);

} // namespace vorlane
