#include "CliJournal.h"

#include "Console.h"

namespace vorlane::cli {
namespace {

JournalLocation locationFor(bool off)
{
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
    if (const auto problem = m_recorder.takeProblem())
        Console::err(QStringLiteral("vorlane %1: aviso: %2; o comando segue sem registrar a "
                                    "alteração\n")
                         .arg(command, *problem));
}

void CliJournal::begin(const QString &command, const QList<JournalEntry> &entries)
{
    m_recorder.begin(entries);
    tell(command);
}

void CliJournal::complete(const QString &command, const QUuid &id, const JournalOutcome &outcome)
{
    m_recorder.complete(id, outcome);
    tell(command);
}

void CliJournal::discard(const QString &command, const QUuid &id)
{
    m_recorder.discard(id);
    tell(command);
}

void CliJournal::syncAtEnd(const QString &command)
{
    const JournalLocation &where = m_recorder.location();
    if (!m_recorder.recordedAny() || where.teamUrl.isEmpty())
        return;
    LocalJournal local(where.path);
    TeamJournal team(where.teamUrl);
    const JournalSyncResult result = syncTeamJournal(local, team);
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
