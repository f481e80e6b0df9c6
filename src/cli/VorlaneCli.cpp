/*
 * Builds the list of subcommands and hands the program's arguments to one of them. runVorlane
 * strips leading --no-journal flags and answers help and --version itself. Otherwise it finds the
 * command whose name equals the first argument, gives it a journal for this run, executes it on
 * the remaining arguments, and lets the journal sync at the end. The same list drives the usage
 * overview.
 */
#include "VorlaneCli.h"

#include "AuditCommand.h"
#include "BuildInfo.h"
#include "CliJournal.h"
#include "CommissionCommand.h"
#include "Console.h"
#include "ExitStatus.h"
#include "ExportCommand.h"
#include "FirmwareCommand.h"
#include "HistoryCommand.h"
#include "JournalCommand.h"
#include "PingCommand.h"
#include "PlanCommand.h"
#include "RestoreCommand.h"
#include "SearchCommand.h"
#include "ShowCommand.h"
#include "WatchCommand.h"
#include "SiteCommand.h"
#include "WriteCommand.h"

#include <memory>
#include <vector>

namespace vorlane::cli {

// A fresh set of commands on each call; the push order is the order the overview lists them in.
std::vector<std::unique_ptr<Command>> vorlaneCommands()
{
    std::vector<std::unique_ptr<Command>> all;
    all.push_back(std::make_unique<SearchCommand>());
    all.push_back(std::make_unique<ShowCommand>());
    all.push_back(std::make_unique<ExportCommand>());
    all.push_back(std::make_unique<WriteCommand>());
    all.push_back(std::make_unique<FirmwareCommand>());
    all.push_back(std::make_unique<PingCommand>());
    all.push_back(std::make_unique<PlanCommand>());
    all.push_back(std::make_unique<CommissionCommand>());
    all.push_back(std::make_unique<HistoryCommand>());
    all.push_back(std::make_unique<RestoreCommand>());
    all.push_back(std::make_unique<WatchCommand>());
    all.push_back(std::make_unique<JournalCommand>());
    all.push_back(std::make_unique<AuditCommand>());
    all.push_back(std::make_unique<SiteCommand>());
    return all;
}

namespace {

QString overview(const std::vector<std::unique_ptr<Command>> &all)
{
    QString text = QStringLiteral("Uso: vorlane COMANDO [OPÇÕES]\n\n"
                                  "Configura Vorlanes (RS-232 para TCP/IP) pela rede local.\n\n"
                                  "Comandos:\n");
    // Names are padded to 12 columns so the summaries line up; a longer name pushes its summary
    // right.
    for (const auto &command : all)
        text +=
            QStringLiteral("  %1%2\n").arg(command->name().leftJustified(12), command->summary());
    text += QStringLiteral(
        "\nBOARD é o MAC de um Vorlane (02:1A:0B:C4:00:FF) ou o IP que ele informa.\n"
        "\"vorlane COMANDO --help\" mostra as opções de cada comando; man vorlane, o resto.\n"
        "vorlane --no-journal COMANDO ...: esta execução não registra nada no diário de\n"
        "alterações.\n\n"
        "Status de saída: 0 sucesso; 2 uso, valor ou arquivo inválido; 3 Vorlane não\n"
        "encontrado ou ambíguo; 4 uma verificação falhou; 5 sem confirmação do Vorlane;\n"
        "6 falha na transferência; 7 porta UDP 5001 em uso.\n"
        "8 (history, restore, journal sync, audit): o diário de alterações não pode ser\n"
        "usado. 9 (audit): algum Vorlane não está conforme.\n");
    return text;
}

} // namespace

int runVorlane(const QStringList &given)
{
    const auto all = vorlaneCommands();
    // Global options stand before the command.
    QStringList arguments = given;
    bool noJournal = false;
    // Any number of --no-journal flags right after the program name are removed, so arguments[1]
    // is then the command: "vorlane --no-journal --no-journal show X" runs show.
    while (arguments.value(1) == QLatin1String("--no-journal")) {
        noJournal = true;
        arguments.removeAt(1);
    }
    const QString first = arguments.value(1);
    // No command at all prints the usage to standard error with status 2, while an explicit help
    // request prints it to standard output with 0.
    if (first.isEmpty()) {
        Console::err(overview(all));
        return BadUsage;
    }
    if (first == QLatin1String("-h") || first == QLatin1String("--help") ||
        first == QLatin1String("help")) {
        Console::out(overview(all));
        return Success;
    }
    if (first == QLatin1String("--version")) {
        Console::out(QStringLiteral("vorlane %1.%2.%3\n")
                         .arg(build::VersionMajor)
                         .arg(build::VersionMinor)
                         .arg(build::VersionRevision));
        return Success;
    }
    for (const auto &command : all) {
        if (command->name() != first)
            continue;
        // The journal lives only for this command; syncAtEnd runs after execute returns, whatever
        // status it gave.
        CliJournal journal(noJournal);
        command->setJournal(&journal);
        // mid(2) drops the program name and the command name, leaving only the command's own
        // options.
        const int status = command->execute(arguments.mid(2));
        journal.syncAtEnd(command->name());
        return status;
    }
    // An unmatched first argument, including an unknown global option, ends here.
    Console::err(
        QStringLiteral("vorlane: comando desconhecido \"%1\" (veja vorlane --help)\n").arg(first));
    return BadUsage;
}

} // namespace vorlane::cli
