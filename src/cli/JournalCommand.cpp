/*
 * Implements vorlane journal sync. run accepts only the single word sync, opens the local journal,
 * requires a team journal URL and hands both journals to syncTeamJournal. An overall sync failure
 * returns JournalUnusable. Refused entries do not fail the command: they are reported through
 * CliJournal::tellRefused and, in JSON, listed with their id and error. Without --json, the number
 * sent goes to standard error.
 */
#include "JournalCommand.h"

#include "CliJournal.h"
#include "Console.h"
#include "journal/JournalAccess.h"
#include "journal/TeamJournal.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vorlane::cli {

void JournalCommand::addOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("sync"),
                                 QStringLiteral("Envia as entradas que esperam."));
    parser.addOption(CommandOptions::json());
}

QString JournalCommand::description() const
{
    return QStringLiteral(
        "Envia ao diário da equipe, o servidor PostgreSQL de VORLANE_TEAM_JOURNAL\n"
        "(postgresql://usuário@servidor:porta/banco; a senha vem de ~/.pgpass), cada entrada\n"
        "do diário local que ele ainda não tem como está: nenhuma é guardada duas vezes.\n"
        "Uma entrada que o servidor recusa é avisada e espera pela próxima sincronização;\n"
        "as outras vão. Sai com 8 quando um dos diários não pode ser usado.");
}

int JournalCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    // This is an exact list match, so no argument, extra arguments or any other word all fail.
    if (positional != QStringList{QStringLiteral("sync")})
        return fail(BadUsage, QStringLiteral("indique sync (veja vorlane journal --help)"));
    const JournalAccess access = JournalAccess::open(journalLocation());
    if (!access.usable)
        return fail(JournalUnusable, access.problem);
    // The local journal is checked before the team URL, so an unusable local journal is reported
    // first even when VORLANE_TEAM_JOURNAL is not set.
    const JournalLocation location = journalLocation();
    if (location.teamUrl.isEmpty())
        return fail(JournalUnusable,
                    QStringLiteral("não há diário da equipe (VORLANE_TEAM_JOURNAL não está "
                                   "definida)"));
    JournalSyncResult result;
    // When there is no local journal file yet, the team server is never contacted and result keeps
    // its default values.
    if (access.journal) {
        TeamJournal team(location.teamUrl);
        result = syncTeamJournal(*access.journal, team);
        if (!result.ok)
            return fail(JournalUnusable, result.problem);
        // Refused entries are only reported here, and the command still returns Success.
        CliJournal::tellRefused(name(), result);
    }
    const qsizetype sent = result.sent;
    if (jsonOutput()) {
        QJsonArray refused;
        for (const RefusedEntry &entry : result.refused)
            refused.append(
                QJsonObject{{QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("error"), entry.why}});
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), Success},
                       {QStringLiteral("sent"), sent},
                       {QStringLiteral("refused"), refused}});
    } else
        Console::err(QStringLiteral("vorlane journal: %1 %2 enviadas ao diário da equipe\n")
                         .arg(sent)
                         .arg(sent == 1 ? QStringLiteral("entrada") : QStringLiteral("entradas")));
    return Success;
}

} // namespace vorlane::cli
