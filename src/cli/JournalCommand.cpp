#include "JournalCommand.h"

#include "CliJournal.h"
#include "Console.h"
#include "journal/JournalAccess.h"
#include "journal/TeamJournal.h"

namespace vorlane::cli {

void JournalCommand::addOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("sync"),
                                 QStringLiteral("Envia as entradas que esperam."));
    parser.addOption(jsonOption());
}

QString JournalCommand::description() const
{
    return QStringLiteral(
        "Envia ao diário da equipe, o servidor PostgreSQL de VORLANE_TEAM_JOURNAL\n"
        "(postgresql://usuário@servidor:porta/banco; a senha vem de ~/.pgpass), cada entrada\n"
        "do diário local que ele ainda não tem como está: nenhuma é guardada duas vezes.\n"
        "Sai com 8 quando um dos diários não pode ser usado.");
}

int JournalCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    if (positional != QStringList{QStringLiteral("sync")})
        return fail(BadUsage, QStringLiteral("indique sync (veja vorlane journal --help)"));
    const JournalAccess access = JournalAccess::open(journalLocation());
    if (!access.usable)
        return fail(JournalUnusable, access.problem);
    const JournalLocation location = journalLocation();
    if (location.teamUrl.isEmpty())
        return fail(JournalUnusable,
                    QStringLiteral("não há diário da equipe (VORLANE_TEAM_JOURNAL não está "
                                   "definida)"));
    qsizetype sent = 0;
    if (access.journal) {
        TeamJournal team(location.teamUrl);
        const JournalSyncResult result = syncTeamJournal(*access.journal, team);
        if (!result.ok)
            return fail(JournalUnusable, result.problem);
        sent = result.sent;
    }
    if (jsonOutput())
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), Success},
                       {QStringLiteral("sent"), sent}});
    else
        Console::err(QStringLiteral("vorlane journal: %1 %2 enviadas ao diário da equipe\n")
                         .arg(sent)
                         .arg(sent == 1 ? QStringLiteral("entrada") : QStringLiteral("entradas")));
    return Success;
}

} // namespace vorlane::cli
