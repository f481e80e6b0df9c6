#include "CommissionJournal.h"

#include "journal/JournalRecorder.h"

namespace vorlane {

CommissionJournal::CommissionJournal(JournalRecorder &recorder)
    : m_recorder(recorder)
{}

bool CommissionJournal::begin(const QList<CommissionJob> &jobs,
                              const std::function<QString(const QString &)> &adapterOf)
{
    m_boards = QList<Board>(jobs.size());
    if (!m_recorder.enabled())
        return true;
    QList<JournalEntry> intents;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const CommissionJob &job = jobs[i];
        const auto entry = [&](const QString &operation) {
            JournalEntry e = JournalEntry::create(operation);
            e.boardMac = job.reported.macText();
            e.tag = job.tag;
            e.location = job.location;
            e.adapter = adapterOf ? adapterOf(e.boardMac) : QString();
            return e;
        };
        if (job.needsWrite()) {
            JournalEntry e = entry(JournalEntry::Write);
            e.setRecords(job.reported, *job.target);
            m_boards[i].write = e.id;
            m_boards[i].kept.append({e.operation, e.id});
            intents << e;
        }
        if (job.firmwareDue()) {
            JournalEntry e = entry(JournalEntry::Firmware);
            e.setRecordBefore(job.reported);
            // The bytes the run streams, read once (readFirmwareFiles).
            if (job.firmwareBytes)
                e.firmware = JournalFirmware::fromBytes(job.firmwarePath, *job.firmwareBytes);
            m_boards[i].firmware = e.id;
            m_boards[i].kept.append({e.operation, e.id});
            intents << e;
        }
    }
    if (intents.isEmpty() || m_recorder.begin(intents))
        return true;
    m_boards = QList<Board>(jobs.size());
    return false;
}

void CommissionJournal::setForward(CommissionObserver *observer)
{
    m_forward = observer;
}

QList<std::pair<QString, QUuid>> CommissionJournal::entries(int job) const
{
    return job >= 0 && job < m_boards.size() ? m_boards[job].kept
                                             : QList<std::pair<QString, QUuid>>();
}

void CommissionJournal::complete(std::optional<QUuid> &id, const CommissionOutcome &outcome)
{
    if (!id)
        return;
    m_recorder.complete(*id,
                        JournalOutcome::of(outcome.result(), outcome.succeeded(), outcome.text()));
    id.reset();
}

void CommissionJournal::stepStarted(int job, CommissionStep step)
{
    Board &board = m_boards[job];
    if (step == CommissionStep::Write)
        board.writeSent = true;
    else if (step == CommissionStep::Firmware)
        board.firmwareSent = true;
    if (m_forward)
        m_forward->stepStarted(job, step);
}

void CommissionJournal::stepProgress(int job, qint64 done, qint64 total)
{
    if (m_forward)
        m_forward->stepProgress(job, done, total);
}

void CommissionJournal::stepFinished(int job, CommissionStep step, const CommissionOutcome &outcome)
{
    Board &board = m_boards[job];
    // A write is verified once the board reports what it was sent; without its SETC it
    // ends at once.
    if (step == CommissionStep::Verify || (step == CommissionStep::Write && !outcome.succeeded()))
        complete(board.write, outcome);
    if (m_forward)
        m_forward->stepFinished(job, step, outcome);
}

void CommissionJournal::boardFinished(int job, const CommissionOutcome &outcome)
{
    Board &board = m_boards[job];
    // The firmware's result is the board's: the stream, then its return with its version.
    // What never went out leaves no entry.
    const auto settle = [&](std::optional<QUuid> &id, bool sent) {
        if (id && !sent) {
            m_recorder.discard(*id);
            board.kept.removeIf([&](const auto &entry) { return entry.second == *id; });
        } else {
            complete(id, outcome);
        }
        id.reset();
    };
    settle(board.write, board.writeSent);
    settle(board.firmware, board.firmwareSent);
    if (m_forward)
        m_forward->boardFinished(job, outcome);
}

} // namespace vorlane
