/*
 * Implements the watch subcommand. It checks --interval and --leave-after into BoardWatch
 * settings, opens the board link, and lets a BoardWatch search repeatedly while an event loop runs
 * until an interrupt ends it. Each event the watch emits is printed as a text line or a JSON
 * object. With --journal, each Changed event is also recorded through a WatchJournal. Once
 * interrupted, the watch is stopped and the roster's present and left counts are reported.
 */
#include "WatchCommand.h"

#include "CliJournal.h"
#include "Console.h"
#include "InterruptWatcher.h"
#include "discovery/BoardListReport.h"
#include "monitor/BoardWatch.h"
#include "monitor/WatchJournal.h"
#include "status/EventWait.h"

namespace vorlane::cli {
namespace {

// Limits for --interval (100 ms to one hour) and --leave-after (1 to 1000 missed searches).
constexpr int MinIntervalMs = 100;
constexpr int MaxIntervalMs = 3600000;
constexpr int MaxLeaveAfter = 1000;

QCommandLineOption intervalOption()
{
    return QCommandLineOption(QStringLiteral("interval"),
                              QStringLiteral("Intervalo entre as procuras, em milissegundos "
                                             "(padrão: 2000)."),
                              QStringLiteral("MS"));
}

QCommandLineOption leaveAfterOption()
{
    return QCommandLineOption(QStringLiteral("leave-after"),
                              QStringLiteral("Procuras seguidas sem resposta até um Vorlane "
                                             "contar como saído (padrão: 3)."),
                              QStringLiteral("N"));
}

QCommandLineOption journalOption()
{
    return QCommandLineOption(QStringLiteral("journal"),
                              QStringLiteral("Registra no diário de alterações, como operação "
                                             "observed, cada mudança que esta ferramenta não "
                                             "fez."));
}

} // namespace

void WatchCommand::addOptions(QCommandLineParser &parser)
{
    parser.addOption(intervalOption());
    parser.addOption(leaveAfterOption());
    parser.addOption(CommandOptions::json());
    parser.addOption(journalOption());
}

QString WatchCommand::description() const
{
    return QStringLiteral(
        "Procura os Vorlanes por cada adaptador a cada intervalo e escreve uma linha por\n"
        "evento assim que ele acontece: \"Apareceu\" (um Vorlane novo, ou de volta depois de\n"
        "sair), \"Saiu\" (sem resposta a N procuras seguidas), \"Mudou\" (os campos que\n"
        "mudaram, antes → depois; uma senha como \"(alterada)\"), \"IP repetido\" e \"MAC\n"
        "repetido\" quando começam e quando terminam, com a Tag e o Local do diário de\n"
        "alterações quando ele os tem. Com --json, um objeto JSON por linha. Roda até ser\n"
        "interrompido (Ctrl-C); então diz quantos estão presentes e quantos saíram.");
}

int WatchCommand::run(const QCommandLineParser &parser)
{
    if (!parser.positionalArguments().isEmpty())
        return fail(BadUsage, QStringLiteral("argumento a mais: \"%1\"")
                                  .arg(parser.positionalArguments().constFirst()));
    BoardWatch::Settings settings;
    // An unset option keeps the settings' default. A set one must parse as an int within low to
    // high, or it reports and returns false: --interval 50 fails, since 50 is below 100.
    const auto number = [&](const QCommandLineOption &option, int low, int high, int &value) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const int given = parser.value(option).toInt(&ok);
        if (!ok || given < low || given > high) {
            fail(BadUsage, QStringLiteral("--%1: esperado um número de %2 a %3: \"%4\"")
                               .arg(option.names().constFirst())
                               .arg(low)
                               .arg(high)
                               .arg(parser.value(option)));
            return false;
        }
        value = given;
        return true;
    };
    // The || stops at the first bad option, so at most one error is reported.
    if (!number(intervalOption(), MinIntervalMs, MaxIntervalMs, settings.intervalMs) ||
        !number(leaveAfterOption(), 1, MaxLeaveAfter, settings.leaveAfter))
        return BadUsage;
    const bool observe = parser.isSet(journalOption());
    CliJournal *runJournal = journal();
    // Only a warning: the watch still runs and prints its events.
    if (observe && (!runJournal || !runJournal->location().enabled))
        Console::err(QStringLiteral("vorlane %1: aviso: o diário de alterações está desligado; "
                                    "--journal não registra nada\n")
                         .arg(name()));

    BoardLink link;
    if (!link.open())
        return portBusy();
    // Only the watch reads the replies.
    link.session().operationState.set(OperationState::Idle);
    BoardWatch watch(link.link());
    watch.setSettings(settings);
    std::optional<WatchJournal> watchJournal;
    // Labels come from the journal whenever there is one, even without --journal; only recording
    // depends on that flag.
    if (runJournal) {
        watchJournal.emplace(runJournal->recorder());
        watch.setLabelSource([&](const QString &mac) { return watchJournal->label(mac); });
    }
    QObject::connect(&watch, &BoardWatch::happened, &watch, [&](const WatchEvent &event) {
        if (jsonOutput())
            Console::json(event.toJson());
        else
            Console::out(Console::boardText(event.line()) + QLatin1Char('\n'));
        // Appearances, departures and duplicates are printed but never recorded; only Changed
        // events are, and after each one the journal is told the command name.
        if (observe && watchJournal && event.kind == WatchEvent::Kind::Changed) {
            watchJournal->observe(event.before, event.after, event.beforeSeen,
                                  adapterText(event.origin), event.label);
            runJournal->tell(name());
        }
    });

    EventWait over;
    InterruptWatcher interrupt;
    // The interrupt ends over.run(); until then the event loop keeps the watch searching.
    QObject::connect(&interrupt, &InterruptWatcher::interrupted, &over, &EventWait::end);
    if (!jsonOutput())
        Console::err(QStringLiteral("vorlane %1: procurando a cada %2 ms; Ctrl-C encerra.\n")
                         .arg(name())
                         .arg(settings.intervalMs));
    watch.start();
    over.run();
    watch.stop();

    // Taken after stop, so both counts are those of the last search.
    const int present = watch.roster().presentCount();
    const int left = watch.roster().leftCount();
    if (jsonOutput())
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), Success},
                       {QStringLiteral("present"), present},
                       {QStringLiteral("left"), left}});
    else
        Console::out(QStringLiteral("Presentes: %1  Saíram: %2\n").arg(present).arg(left));
    // Interruption is the normal end, so a watch that started always returns Success.
    return Success;
}

} // namespace vorlane::cli
