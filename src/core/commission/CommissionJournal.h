#pragma once

#include "CommissionJob.h"

#include <QList>
#include <QUuid>
#include <functional>
#include <optional>

namespace vorlane {

class JournalRecorder;

// Keeps a commissioning run in the journal of changes: before the first request, one
// transaction stores an intent for every write and every firmware upload the run may send;
// each is completed with its result once its step has one, and an intent whose request
// never went out (a board stopped, or whose write failed before its firmware) is dropped.
// It hears the run as an observer and passes every call on.
class CommissionJournal : public CommissionObserver
{
public:
    explicit CommissionJournal(JournalRecorder &recorder);

    // adapterOf: "<name> (<address>)" of the adapter a board (by MAC) answered on. False when
    // the journal failed; the run goes ahead without it.
    bool begin(const QList<CommissionJob> &jobs,
               const std::function<QString(const QString &mac)> &adapterOf);
    // Not owned; may be null.
    void setForward(CommissionObserver *observer);
    // The entries stored for a job, with their operations ("write", "firmware"); an intent
    // dropped because its request never went out is not among them.
    QList<std::pair<QString, QUuid>> entries(int job) const;

    void stepStarted(int job, CommissionStep step) override;
    void stepProgress(int job, qint64 done, qint64 total) override;
    void stepFinished(int job, CommissionStep step, const CommissionOutcome &outcome) override;
    void boardFinished(int job, const CommissionOutcome &outcome) override;

private:
    struct Board
    {
        std::optional<QUuid> write;
        std::optional<QUuid> firmware;
        bool writeSent = false;
        bool firmwareSent = false;
        QList<std::pair<QString, QUuid>> kept;
    };

    void complete(std::optional<QUuid> &id, const CommissionOutcome &outcome);

    JournalRecorder &m_recorder;
    CommissionObserver *m_forward = nullptr;
    QList<Board> m_boards;
};

} // namespace vorlane
