/*
 * Keeps a commissioning run in the journal as an observer that sits between the run and its front
 * end. begin stores, in one call, an intent for each write and each firmware upload the jobs need,
 * and keeps their ids per board. stepStarted marks which requests went out. stepFinished completes
 * a write when it is verified or when it fails. boardFinished settles what is left, dropping
 * intents whose request never went out. Every observer call is passed on to the forward observer.
 * begin must run before any observer call, since those calls index m_boards by job.
 */
#include "CommissionJournal.h"

#include "journal/JournalRecorder.h"

namespace vorlane {

CommissionJournal::CommissionJournal(JournalRecorder &recorder)
    : m_recorder(recorder)
{}

bool CommissionJournal::begin(const QList<CommissionJob> &jobs,
                              const std::function<QString(const QString &)> &adapterOf)
{
    // m_boards is sized before the enabled check, so the observer calls can index every job even
    // with the journal off. Its ids then stay empty, and complete does nothing.
    m_boards = QList<Board>(jobs.size());
    if (!m_recorder.enabled())
        return true;
    QList<JournalEntry> intents;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const CommissionJob &job = jobs[i];
        const QString mac = job.reported.macText();
        const QString adapter = adapterOf ? adapterOf(mac) : QString();
        // keep tags the entry with the job's plant text and stores its id in the board's write or
        // firmware slot and in kept. It then queues the entry so that all intents are stored
        // together below.
        const auto keep = [&](JournalEntry entry, std::optional<QUuid> &id) {
            entry.tag = job.tag;
            entry.location = job.location;
            id = entry.id;
            m_boards[i].kept.append({entry.operation, entry.id});
            intents << entry;
        };
        if (job.needsWrite())
            keep(
                ChangeJournal::writeIntent(JournalEntry::Write, *job.target, job.reported, adapter),
                m_boards[i].write);
        if (job.firmwareDue()) {
            // The bytes the run streams, read once (readFirmwareFiles).
            std::optional<JournalFirmware> firmware;
            // A file that could not be read still gets an upload intent, only without firmware
            // details.
            if (job.firmwareBytes)
                firmware = JournalFirmware::fromBytes(job.firmwarePath, *job.firmwareBytes);
            keep(ChangeJournal::uploadIntent(job.reported, job.reported, adapter, firmware),
                 m_boards[i].firmware);
        }
    }
    // A run with no intent counts as begun. On failure m_boards is cleared again, so no id of an
    // unstored entry is completed later or returned by entries.
    if (intents.isEmpty() || m_changes.begin(intents))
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
    // An index outside the run gives an empty list instead of touching m_boards.
    return job >= 0 && job < m_boards.size() ? m_boards[job].kept
                                             : QList<std::pair<QString, QUuid>>();
}

void CommissionJournal::complete(std::optional<QUuid> &id, const CommissionOutcome &outcome)
{
    // The id is reset after completion, so a write completed at Verify is not completed again when
    // boardFinished settles the board.
    if (!id)
        return;
    m_recorder.complete(*id,
                        JournalOutcome::of(outcome.result(), outcome.succeeded(), outcome.text()));
    id.reset();
}

void CommissionJournal::stepStarted(int job, CommissionStep step)
{
    Board &board = m_boards[job];
    // These flags tell boardFinished whether each intent's request went out, which decides whether
    // it is kept or dropped.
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
        // For example, a board stopped before its Write step has writeSent false, so its write id
        // leaves kept and entries(job) no longer lists it.
        if (id && !sent)
            board.kept.removeIf([&](const auto &entry) { return entry.second == *id; });
        m_changes.finish(id, sent, {outcome.text(), outcome.succeeded(), {}});
        id.reset();
    };
    // Both slots are settled with the board's final outcome, the write first and then the
    // firmware.
    settle(board.write, board.writeSent);
    settle(board.firmware, board.firmwareSent);
    if (m_forward)
        m_forward->boardFinished(job, outcome);
}

} // namespace vorlane
