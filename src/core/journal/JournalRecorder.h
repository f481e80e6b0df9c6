#pragma once

#include "JournalLocation.h"
#include "LocalJournal.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace vorlane {

// A run's use of the local journal around the changes it sends. The journal opens at its
// first use. A journal that cannot be opened or written never stops a change: the call
// reports false, the change goes ahead, and the problem (which journal, and why) is kept to
// be told once per run.
class JournalRecorder
{
public:
    explicit JournalRecorder(JournalLocation location);
    ~JournalRecorder();

    bool enabled() const { return m_location.enabled; }
    const JournalLocation &location() const { return m_location; }

    // Stores the intents in one transaction. False when the journal failed; their
    // completions are then skipped.
    bool begin(const QList<JournalEntry> &entries);
    bool begin(const JournalEntry &entry) { return begin(QList<JournalEntry>{entry}); }
    void complete(const QUuid &id, const JournalOutcome &outcome);
    // The request never went out.
    void discard(const QUuid &id);

    // Whether an entry was stored this run.
    bool recordedAny() const { return m_recordedAny; }
    // "diário de alterações PATH: WHY" for the first failure of the run, once; then nullopt.
    std::optional<QString> takeProblem();

private:
    LocalJournal *journal();
    void noteFailure();

    JournalLocation m_location;
    std::unique_ptr<LocalJournal> m_journal;
    bool m_broken = false;
    bool m_recordedAny = false;
    QSet<QUuid> m_stored;
    std::optional<QString> m_problem;
    bool m_told = false;
};

// "diário de alterações PATH: WHY", the form in which a journal's failure is told.
QString journalProblem(const Journal &journal);

} // namespace vorlane
