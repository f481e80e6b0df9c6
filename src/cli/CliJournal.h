#pragma once

#include "journal/ChangeJournal.h"
#include "journal/JournalRecorder.h"
#include "journal/TeamJournal.h"

#include <QString>

namespace vorlane::cli {

// The journal of one vorlane run: the local journal around the changes the command sends,
// its failure told once on standard error (the command goes on, its status unchanged), and
// the team journal's sync at the run's end.
class CliJournal
{
public:
    // off: --no-journal; otherwise VORLANE_JOURNAL and XDG_DATA_HOME decide.
    explicit CliJournal(bool off);

    JournalRecorder &recorder() { return m_recorder; }
    const JournalLocation &location() const { return m_recorder.location(); }

    // Stores the intents in one transaction before the first request; a failure is told, once,
    // as a warning of the command. False when nothing was stored.
    bool begin(const QString &command, const QList<JournalEntry> &intents);
    // After the command: the outcome when its request went out, else the intent dropped.
    void finish(const QString &command, const std::optional<QUuid> &entry, bool sent,
                const JournalOutcome &outcome);

    // After a run that stored entries, with VORLANE_TEAM_JOURNAL set: sends the entries that
    // wait. A server that cannot be reached is told on standard error; the entries wait.
    void syncAtEnd(const QString &command);

    // Tells the recorder's failure, once, as a warning of the command.
    void tell(const QString &command);
    // Each entry of a sync that the team journal refused, as a warning of the command.
    static void tellRefused(const QString &command, const JournalSyncResult &result);

private:
    JournalRecorder m_recorder;
    ChangeJournal m_changes{m_recorder};
};

} // namespace vorlane::cli
