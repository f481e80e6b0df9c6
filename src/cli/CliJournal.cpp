/*
 * Wraps the local journal recorder for one command run, turning its failures into one-line
 * warnings on standard error. At the end of the run it syncs the team journal when entries were
 * recorded and a team address is set.
 */
#include "CliJournal.h"

#include "Console.h"

namespace vorlane::cli {
namespace {

JournalLocation locationFor(bool off)
{
    // --no-journal overrides whatever the environment enables.
    JournalLocation location = JournalLocation::fromEnvironment();
    if (off)
        location.enabled = false;
    return location;
}

} // namespace

CliJournal::CliJournal(bool off)
    : m_recorder(locationFor(off))
{}

void CliJournal::tell(const QString &command)
{
    // takeProblem hands a problem over once, so each failure is warned about a single time even
    // though tell() runs after every step.
    if (const auto problem = m_recorder.takeProblem())
        Console::err(QStringLiteral("vorlane %1: aviso: %2; o comando segue sem registrar a "
                                    "alteração\n")
                         .arg(command, *problem));
}

bool CliJournal::begin(const QString &command, const QList<JournalEntry> &intents)
{
    // The warning is printed before returning, whether or not the intents were stored.
    const bool stored = m_changes.begin(intents);
    tell(command);
    return stored;
}

void CliJournal::finish(const QString &command, const std::optional<QUuid> &entry, bool sent,
                        const JournalOutcome &outcome)
{
    m_changes.finish(entry, sent, outcome);
    tell(command);
}

void CliJournal::syncAtEnd(const QString &command)
{
    const JournalLocation &where = m_recorder.location();
    // No sync when this run recorded nothing or no team journal address is set.
    if (!m_recorder.recordedAny() || where.teamUrl.isEmpty())
        return;
    LocalJournal local(where.path);
    TeamJournal team(where.teamUrl);
    const JournalSyncResult result = syncTeamJournal(local, team);
    // Refused entries are reported one by one before any failure of the sync as a whole.
    tellRefused(command, result);
    if (!result.ok)
        Console::err(QStringLiteral("vorlane %1: aviso: %2; as entradas esperam no diário local "
                                    "pela próxima sincronização (vorlane journal sync)\n")
                         .arg(command, result.problem));
}

void CliJournal::tellRefused(const QString &command, const JournalSyncResult &result)
{
    for (const QString &text : result.refusalTexts())
        Console::err(QStringLiteral("vorlane %1: aviso: %2; ela espera no diário local pela "
                                    "próxima sincronização (vorlane journal sync)\n")
                         .arg(command, text));
}

} // namespace vorlane::cli
