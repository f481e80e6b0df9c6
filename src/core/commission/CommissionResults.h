#pragma once

#include "CommissionJob.h"
#include "CommissionReport.h"
#include "config/RecordChanges.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <optional>

namespace vorlane {

class CommissionEngine;

// One board's account of a run: what it reported before and last, what was to change, each
// step with its outcome, and the board's own outcome.
struct CommissionBoardResult
{
    struct Step
    {
        CommissionStep step;
        std::optional<CommissionOutcome> outcome; // empty while the step runs
    };

    QString mac;
    QString tag;
    QString location;
    BoardConfig before; // as the search found it; empty for a board that did not answer
    BoardConfig last;   // as it reported last in the run
    bool answered = true;
    QList<FieldChange> changes;
    QList<Step> steps;
    std::optional<CommissionOutcome> outcome;
    QDateTime finishedAt;

    // What went on beside the result: the step a failure ended, the fields written and the
    // firmware's version change. Empty for a board that did not answer.
    QString detail() const;
    // {"MAC", "Tag", "Local", "IP", "status", "result", "detail", "versionBefore",
    //  "versionAfter", "changes", "steps"}.
    QJsonObject toJson() const;
    CommissionReportRow reportRow() const;
};

// Collects a run's results as the engine reports them, for any front end: the board list of
// the run first, then the plan rows whose boards did not answer. It hears the engine as its
// observer and passes every call on to the front end's own.
class CommissionResults : public CommissionObserver
{
public:
    explicit CommissionResults(const CommissionEngine &engine);

    // Before the run: one result per job (changes in the same order), then the missing rows.
    void reset(const QList<CommissionJob> &jobs, const QList<QList<FieldChange>> &changes);
    void addMissing(const QString &mac, const QString &tag, const QString &location);
    // A board that answered and was refused before anything was sent to it.
    void addRefused(const CommissionJob &job, const CommissionOutcome &outcome);
    // Not owned; may be null.
    void setForward(CommissionObserver *observer);

    const QList<CommissionBoardResult> &boards() const { return m_boards; }
    // 0 when every board is done or unchanged, else the highest status of any board.
    int status() const;
    // "Concluídos: 3, sem alterações: 1, com falha: 1, não encontrados: 0", then
    // ", parados: 2" when a stop left boards unfinished (not counted as failures).
    QString summary() const;
    QList<CommissionReportRow> reportRows() const;

    void stepStarted(int job, CommissionStep step) override;
    void stepProgress(int job, qint64 done, qint64 total) override;
    void stepFinished(int job, CommissionStep step, const CommissionOutcome &outcome) override;
    void boardFinished(int job, const CommissionOutcome &outcome) override;

private:
    const CommissionEngine &m_engine;
    CommissionObserver *m_forward = nullptr;
    QList<CommissionBoardResult> m_boards;
};

} // namespace vorlane
