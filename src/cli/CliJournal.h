#pragma once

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

    // Stores the intents; a failure is told, once, as a warning of the command.
    void begin(const QString &command, const QList<JournalEntry> &entries);
    void complete(const QString &command, const QUuid &id, const JournalOutcome &outcome);
    void discard(const QString &command, const QUuid &id);

    // After a run that stored entries, with VORLANE_TEAM_JOURNAL set: sends the entries that
    // wait. A server that cannot be reached is told on standard error; the entries wait.
    void syncAtEnd(const QString &command);

    // Tells the recorder's failure, once, as a warning of the command.
    void tell(const QString &command);
    // Each entry of a sync that the team journal refused, as a warning of the command.
    static void tellRefused(const QString &command, const JournalSyncResult &result);

private:
    JournalRecorder m_recorder;
};

} // namespace vorlane::cli
