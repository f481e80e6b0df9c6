#pragma once

#include "discovery/BoardCollection.h"
#include "editor/SettingsReader.h"
#include "journal/ChangeJournal.h"
#include "journal/JournalRecorder.h"
#include "protocol/SessionState.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace vorlane {

// The window's journal around "Gravar" and "Firmware": the intent stored before the command's
// first step, the outcome after its status window has closed, so that the window's timing is
// the command's own. A journal that fails is told once per run, in a box after the status
// window; with a team journal, each command ends by starting `vorlane journal sync` on its
// own, so that the window never waits on the network.
class WindowJournal
{
public:
    // Starts a program detached, without a shell; false when it could not start.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit WindowJournal(JournalLocation location = JournalLocation::fromEnvironment());

    const JournalLocation &location() const { return m_recorder.location(); }

    // The write's intent with the record it will send, read from the controls as the write
    // reads them, and as the record before what the board last reported (its record in
    // boards). None when the write will send nothing (no board selected, a value its checks
    // refuse) or the journal failed.
    std::optional<QUuid> beginWrite(const SessionState &session, const BoardCollection &boards,
                                    const FormValues &values, const QString &adapter);
    // The upload's intent with the board's reported record; the file follows with the outcome.
    std::optional<QUuid> beginUpload(const SessionState &session, const BoardCollection &boards,
                                     const QString &adapter);
    // After the status window has closed: the outcome, or, when nothing went out, the intent
    // dropped. firmwarePath: the file an upload sent.
    void finish(const std::optional<QUuid> &entry, bool sent, JournalOutcome outcome,
                const QString &firmwarePath = {});

    // The box's text when the journal failed during this run; once.
    std::optional<QString> takeProblemMessage();
    // After a command that stored an entry, with a team journal: `vorlane journal sync`,
    // syncProgram(). The box's text when it could not start, once per run.
    std::optional<QString> startSync();
    void setStarter(Starter starter) { m_starter = std::move(starter); }
    // For what keeps its own entries (a commissioning run).
    JournalRecorder &recorder() { return m_recorder; }
    // vorlane in the libexec folder that belongs to this program's bin folder
    // (../libexec/vorlane/ from /usr/bin/), where the ping helper is; the package and the
    // build tree put it, or a link to it, there.
    static QString syncProgram();

private:
    JournalRecorder m_recorder;
    ChangeJournal m_changes{m_recorder};
    Starter m_starter;
    bool m_syncFailureTold = false;
};

} // namespace vorlane
