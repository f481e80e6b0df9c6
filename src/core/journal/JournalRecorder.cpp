/*
 * Wraps LocalJournal so that its failures only become a message. journal() opens the journal on
 * first use and, after a failed open, stays broken for the run. begin() stores intents and
 * remembers their ids; complete() and discard() act only on remembered ids. noteFailure() keeps
 * the first failure's text, and takeProblem() hands it out once.
 */
#include "JournalRecorder.h"

namespace vorlane {

QString journalProblem(const Journal &journal)
{
    return QStringLiteral("diário de alterações %1: %2")
        .arg(journal.location(), journal.errorText());
}

JournalRecorder::JournalRecorder(JournalLocation location)
    : m_location(std::move(location))
{}

JournalRecorder::~JournalRecorder() = default;

LocalJournal *JournalRecorder::journal()
{
    // Once broken, no open is tried again.
    if (!m_location.enabled || m_broken)
        return nullptr;
    if (!m_journal)
        m_journal = std::make_unique<LocalJournal>(m_location.path);
    if (!m_journal->open()) {
        noteFailure();
        m_broken = true;
        return nullptr;
    }
    return m_journal.get();
}

void JournalRecorder::noteFailure()
{
    // Only the first failure's text is kept, and none after it has been told.
    if (!m_problem && !m_told)
        m_problem = journalProblem(*m_journal);
}

bool JournalRecorder::begin(const QList<JournalEntry> &entries)
{
    LocalJournal *target = journal();
    if (!target)
        return false;
    // On failure the ids are not remembered, so later completions of these entries do nothing.
    if (!target->recordIntents(entries)) {
        noteFailure();
        return false;
    }
    for (const JournalEntry &entry : entries)
        m_stored.insert(entry.id);
    m_recordedAny = true;
    return true;
}

void JournalRecorder::complete(const QUuid &id, const JournalOutcome &outcome)
{
    if (!m_stored.contains(id))
        return;
    LocalJournal *target = journal();
    if (target && !target->complete(id, outcome))
        noteFailure();
    // The id is forgotten even when the journal failed, so it is never retried.
    m_stored.remove(id);
}

void JournalRecorder::discard(const QUuid &id)
{
    if (!m_stored.contains(id))
        return;
    LocalJournal *target = journal();
    if (target && !target->discard(id))
        noteFailure();
    m_stored.remove(id);
}

std::optional<QString> JournalRecorder::takeProblem()
{
    if (m_told || !m_problem)
        return std::nullopt;
    m_told = true;
    return std::exchange(m_problem, std::nullopt);
}

} // namespace vorlane
