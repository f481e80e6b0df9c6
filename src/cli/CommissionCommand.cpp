/*
 * Implements the commission subcommand, which reads a CSV plan, searches for boards, and uses
 * prepareCommission to turn each matching row into a job. The prepared jobs are then either handed
 * to runCommission or, with --dry-run, only printed. run checks every argument and option first,
 * then reads the plan, then reads the secrets, and only after that searches the network, so bad
 * input sends nothing at all. Preparation errors always stop the command before anything is sent.
 * Duplicate-IP clashes stop it too, unless --allow-duplicate-ip is given or the run is a dry run.
 */
#include "CommissionCommand.h"

#include "CliJournal.h"
#include "CommissionRun.h"
#include "Console.h"
#include "commission/CommissionPreparation.h"
#include "commission/PlanReader.h"
#include "config/FileTrust.h"
#include "discovery/NetworkAdapter.h"
#include "status/Outcome.h"

#include <QJsonArray>

namespace vorlane::cli {
namespace {

// The reboot wait is measured in seconds, and both limits are inclusive: 0 and 3600 are accepted,
// while -1 and 3601 are refused.
constexpr int DefaultRebootWaitSeconds = 60;
constexpr int MaxRebootWaitSeconds = 3600;

// When --report is not given, parser.value() returns an empty string, and that empty path is what
// runCommission receives.
QCommandLineOption reportOption()
{
    return QCommandLineOption(QStringLiteral("report"),
                              QStringLiteral("Escreve o resultado de cada Vorlane neste arquivo "
                                             "CSV."),
                              QStringLiteral("FILE"));
}

QCommandLineOption rebootWaitOption()
{
    return QCommandLineOption(QStringLiteral("reboot-wait"),
                              QStringLiteral("Quanto esperar, em segundos, que cada Vorlane "
                                             "responda depois da gravação ou do firmware "
                                             "(padrão 60)."),
                              QStringLiteral("S"));
}

// Builds the MAC, then any non-empty Tag and Local joined in parentheses. For example, tag "P1"
// with an empty location gives "<mac> (P1)", and with both empty it gives just the MAC.
QString boardHeading(const CommissionJob &job)
{
    QStringList plant;
    for (const QString &text : {job.tag, job.location}) {
        if (!text.isEmpty())
            plant << Console::boardText(text);
    }
    return job.reported.macText() +
           (plant.isEmpty() ? QString()
                            : QStringLiteral(" (%1)").arg(plant.join(QStringLiteral(", "))));
}

// The firmware a job would send, for the dry run; empty when none.
QString firmwareLine(const CommissionJob &job)
{
    // A job with no firmware path gives an empty line, which the dry-run code uses to mean there
    // is no firmware work.
    if (job.firmwarePath.isEmpty())
        return {};
    // When the board already reports the expected version, the line names that version instead of
    // a file path.
    if (!job.firmwareDue())
        return QStringLiteral("Firmware: já informa a versão %1").arg(job.firmwareVersion);
    QString line = QStringLiteral("Firmware: %1").arg(job.firmwarePath);
    if (!job.firmwareVersion.isEmpty())
        line += QStringLiteral(" (versão esperada %1)").arg(job.firmwareVersion);
    return line;
}

} // namespace

// There is no --direct option here, which is why run calls withRanges rather than
// searchOptionsWithRanges.
void CommissionCommand::addOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("PLAN"), QStringLiteral("O plano (CSV)."));
    parser.addOption(CommandOptions::dryRun());
    parser.addOption(CommandOptions::ipFrom());
    parser.addOption(CommandOptions::secret());
    parser.addOption(CommandOptions::allowDuplicateIp());
    parser.addOption(reportOption());
    parser.addOption(CommandOptions::json());
    parser.addOption(CommandOptions::wait());
    parser.addOption(rebootWaitOption());
    CommandOptions::addRangeOptions(parser);
}

QString CommissionCommand::description() const
{
    // Placeholders %1 to %9 are filled with the Outcomes texts, so --help quotes each outcome
    // exactly as it is reported. rangeChangeText is appended after the .arg() calls so that its
    // text is never scanned for % placeholders.
    return QStringLiteral(
               "Lê o plano (MAC; Tag e Local; campos como --set; Template, Firmware e\n"
               "FirmwareVersion), procura durante todo o --wait e prepara cada linha como\n"
               "vorlane write prepara uma gravação: a configuração informada, o Template por cima\n"
               "(o Vorlane guarda MAC, versão e IP) e as células da linha como --set. Uma célula\n"
               "vazia mantém o valor. Se alguma linha falha, nada é enviado (status 2) e cada\n"
               "linha com problema é listada como ARQUIVO:LINHA:COLUNA (a coluna pelo seu nome).\n"
               "Um IP repetido no plano, ou já informado por outro Vorlane encontrado ou por este\n"
               "computador, recusa o plano, salvo com --allow-duplicate-ip.\n"
               "--dry-run mostra, por Vorlane, cada campo que mudaria (campo: antes → depois; uma\n"
               "senha como \"(alterada)\") e os avisos, e não envia nada além da procura.\n"
               "Resultados por Vorlane (status de saída): \"%1\" e \"%2\" 0;\n"
               "\"%3\", \"%4\" e \"MAC <mac> informado\n"
               "por <n> Vorlanes\" (mais de um Vorlane responde com esse MAC: nada é enviado a "
               "ele) 3;\n"
               "Vorlane inalcançável 4;\n"
               "\"%5\", \"%6\" e\n"
               "\"%7\" 5; \"%8\", \"Não voltou\n"
               "em <s> s após o firmware\" e \"%9\" 6.\n"
               "Sai com 0 quando todos estão concluídos ou sem alterações, senão com o maior\n"
               "status de um Vorlane; 2 num plano inválido.\n\n")
               .arg(Outcomes::text(Outcome::Done), Outcomes::text(Outcome::Unchanged),
                    Outcomes::text(Outcome::NotFound),
                    Outcomes::text(Outcome::SharedIp,
                                   {QStringLiteral("<ip>"), QStringLiteral("<n>")}),
                    Outcomes::text(Outcome::NoConfirmation),
                    Outcomes::text(Outcome::OtherConfiguration, {QStringLiteral("<campos>")}),
                    Outcomes::text(Outcome::SilentAfterWrite),
                    Outcomes::text(Outcome::UploadFailed),
                    Outcomes::text(Outcome::WrongVersion,
                                   {QStringLiteral("<v>"), QStringLiteral("<w>")})) +
           CommandOptions::rangeChangeText();
}

int CommissionCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    // Exactly one PLAN is accepted; when there are extra arguments, the message quotes the first
    // extra one, positional[1].
    if (positional.size() != 1)
        return fail(BadUsage,
                    positional.isEmpty()
                        ? QStringLiteral("indique o PLAN (veja vorlane commission --help)")
                        : QStringLiteral("argumento a mais: \"%1\"").arg(positional[1]));
    const QStringList secrets = parser.values(CommandOptions::secret());
    QStringList named;
    // checkSecretNames reports its own failure, so only the status is returned here; named
    // collects the fields as they are checked.
    if (!checkSecretNames(secrets, named))
        return BadUsage;
    // Both options are parsed before either result is tested, so a run with two bad values reports
    // both errors.
    const auto first = ipFrom(parser);
    const auto wait = waitMs(parser);
    if (!first || !wait)
        return BadUsage;
    // Only the wait is set here; withRanges adds the range and sweep settings on top of it.
    SearchOptions search;
    search.waitMs = *wait;
    const auto options = withRanges(parser, search);
    if (!options)
        return BadUsage;
    int rebootWait = DefaultRebootWaitSeconds;
    if (parser.isSet(rebootWaitOption())) {
        bool ok = false;
        // toInt() sets ok to false for any text that is not a whole number, such as "10s", and
        // that case is refused just like an out-of-range value.
        rebootWait = parser.value(rebootWaitOption()).toInt(&ok);
        if (!ok || rebootWait < 0 || rebootWait > MaxRebootWaitSeconds)
            return fail(BadUsage,
                        QStringLiteral("--reboot-wait: esperado um número de 0 a %1 segundos: "
                                       "\"%2\"")
                            .arg(MaxRebootWaitSeconds)
                            .arg(parser.value(rebootWaitOption())));
    }
    const bool dryRun = parser.isSet(CommandOptions::dryRun());

    const PlanReading reading = readPlan(positional.constFirst());
    // The journal's file too: it is what tells later what the boards were sent.
    const QStringList journalWarnings = journal() && journal()->recorder().enabled()
                                            ? FileTrust::warnings(journal()->location().path)
                                            : QStringList();
    // Warnings are printed even when the plan is invalid, and they come before the error list from
    // fail.
    for (const QString &warning : messages(reading.warnings) + journalWarnings)
        Console::err(QStringLiteral("vorlane %1: %2\n").arg(name(), warning));
    if (!reading.plan)
        return fail(BadUsage, messages(reading.errors).join(QLatin1Char('\n')));
    const CommissionPlan &plan = *reading.plan;
    // Standard input is read only after the plan has proved valid, so a bad plan never consumes
    // the secret lines.
    const auto secretSettings = readSecrets(secrets);
    if (!secretSettings)
        return BadUsage;

    BoardLink link;
    int searched = Success;
    // searchBoards reports its own failure and sets searched, whose value becomes the exit status.
    if (!searchBoards(link, *options, searched))
        return searched;

    // Duplicate-IP checks need the list of found boards and this computer's own addresses; ipFrom
    // may be empty when --ip-from was not given.
    PreparationInput input;
    input.found = link.discovery().listedBoards();
    input.localAddresses = localAddresses(systemAdapters().adapters());
    input.secrets = *secretSettings;
    input.ipFrom = *first;
    const CommissionPreparation prepared = prepareCommission(plan, input);
    if (!prepared.errors.isEmpty())
        return fail(BadUsage, QStringLiteral("nada foi enviado:\n") +
                                  messages(prepared.errors).join(QLatin1Char('\n')));
    QStringList warnings;
    QStringList clashes;
    // Every warning is shown, but only those marked clash can refuse the plan.
    for (const PlanWarning &warning : prepared.warnings) {
        warnings << warning.text;
        if (warning.clash)
            clashes << warning.text;
    }

    if (!dryRun) {
        // Clashes refuse only a real run without --allow-duplicate-ip; in a dry run they are
        // listed among the warnings instead.
        if (!clashes.isEmpty() && !parser.isSet(CommandOptions::allowDuplicateIp()))
            return fail(BadUsage, QStringLiteral("nada foi enviado (--allow-duplicate-ip grava "
                                                 "mesmo assim):\n") +
                                      clashes.join(QLatin1Char('\n')));
        for (const QString &warning : std::as_const(warnings))
            Console::err(
                QStringLiteral("vorlane %1: %2\n").arg(name(), Console::boardText(warning)));
        CommissionRunRequest request;
        request.link = &link;
        request.jobs = prepared.jobs;
        request.changes = prepared.changes;
        // Walking the plan rows keeps missing boards in plan order and carries each row's Tag and
        // Local along with its MAC.
        for (const PlanRow &row : plan.rows) {
            if (prepared.missing.contains(row.mac))
                request.missing << CommissionRunRequest::MissingRow{row.mac, row.tag, row.location};
        }
        request.refused = prepared.refused;
        request.unplanned = prepared.unplanned;
        request.warnings = warnings;
        request.rebootWaitSeconds = rebootWait;
        request.searchWaitMs = *wait;
        request.reportPath = parser.value(reportOption());
        request.json = jsonOutput();
        request.commandName = name();
        request.journal = journal();
        // In a real run, the exit status is whatever runCommission returns.
        return runCommission(request);
    }

    if (jsonOutput()) {
        QJsonArray boards;
        // Each entry has the same keys a real run reports, but with nothing sent: detail is empty,
        // versionAfter is null and steps is an empty array.
        const auto boardJson = [&](const CommissionJob &job, const BoardConfig &record, int status,
                                   const QJsonValue &result, const QJsonArray &changes) {
            boards.append(QJsonObject{
                {QStringLiteral("MAC"), job.reported.macText()},
                {QStringLiteral("Tag"), job.tag},
                {QStringLiteral("Local"), job.location},
                {QStringLiteral("IP"), record.addressText(BoardConfig::Field::IP)},
                {QStringLiteral("status"), status},
                {QStringLiteral("result"), result},
                {QStringLiteral("detail"), QString()},
                {QStringLiteral("versionBefore"), job.reported.versionText()},
                {QStringLiteral("versionAfter"), QJsonValue()},
                {QStringLiteral("changes"), changes},
                {QStringLiteral("steps"), QJsonArray()},
            });
        };
        for (qsizetype i = 0; i < prepared.jobs.size(); ++i) {
            const CommissionJob &job = prepared.jobs[i];
            QJsonArray changes;
            for (const FieldChange &change : prepared.changes[i])
                changes.append(change.toJson());
            // A job counts as unchanged only when it needs no write and has no firmware line; its
            // result is then the unchanged outcome text, and otherwise it is null.
            const bool unchanged = !job.needsWrite() && firmwareLine(job).isEmpty();
            // Jobs report the IP from their target record, the address the board would receive,
            // while refusals report the IP from the board's reported record.
            boardJson(job, *job.target, Success,
                      unchanged ? QJsonValue(CommissionOutcome::unchanged().text()) : QJsonValue(),
                      changes);
        }
        // A refused board carries its own outcome status and text, and has no change list.
        for (const CommissionPreparation::Refusal &refusal : prepared.refused)
            boardJson(refusal.job, refusal.job.reported, refusal.outcome.status(),
                      refusal.outcome.text(), {});
        // The overall status of a dry run stays Success even when some boards are refused.
        Console::json(
            {{QStringLiteral("command"), name()},
             {QStringLiteral("status"), Success},
             {QStringLiteral("dryRun"), true},
             {QStringLiteral("boards"), boards},
             {QStringLiteral("missing"), QJsonArray::fromStringList(prepared.missing)},
             {QStringLiteral("unplanned"), QJsonArray::fromStringList(prepared.unplanned)},
             {QStringLiteral("warnings"), QJsonArray::fromStringList(warnings)}});
    } else {
        for (qsizetype i = 0; i < prepared.jobs.size(); ++i) {
            const CommissionJob &job = prepared.jobs[i];
            QStringList lines;
            for (const FieldChange &change : prepared.changes[i])
                lines << Console::boardText(change.text());
            if (const QString firmware = firmwareLine(job); !firmware.isEmpty())
                lines << Console::boardText(firmware);
            // A job with neither field changes nor a firmware line gets a single line, "heading:
            // unchanged", instead of an indented block.
            if (lines.isEmpty()) {
                Console::out(boardHeading(job) + QStringLiteral(": ") +
                             CommissionOutcome::unchanged().text() + QLatin1Char('\n'));
                continue;
            }
            Console::out(boardHeading(job) + QLatin1Char('\n'));
            for (const QString &line : std::as_const(lines))
                Console::out(QStringLiteral("  ") + line + QLatin1Char('\n'));
        }
        for (const CommissionPreparation::Refusal &refusal : prepared.refused)
            Console::out(boardHeading(refusal.job) + QStringLiteral(": ") + refusal.outcome.text() +
                         QLatin1Char('\n'));
        // prepared.missing holds only MAC strings, so each missing board is printed with just its
        // MAC.
        for (const QString &mac : prepared.missing)
            Console::out(mac + QStringLiteral(": ") + CommissionOutcome::notFound().text() +
                         QLatin1Char('\n'));
        if (!warnings.isEmpty()) {
            Console::out(QStringLiteral("Avisos:\n"));
            for (const QString &warning : std::as_const(warnings))
                Console::out(QStringLiteral("  ") + Console::boardText(warning) +
                             QLatin1Char('\n'));
        }
    }
    // Example: with three jobs, of which one needs a write, the summary reads "1 a gravar, 2 sem
    // alterações".
    qsizetype toWrite = 0;
    for (const CommissionJob &job : prepared.jobs)
        toWrite += job.needsWrite() || !firmwareLine(job).isEmpty() ? 1 : 0;
    const QString refused = prepared.refused.isEmpty()
                                ? QString()
                                : QStringLiteral(", %1 recusados").arg(prepared.refused.size());
    // The summary goes to standard error so that standard output holds only the listing or the
    // JSON object.
    Console::err(QStringLiteral("Simulação: %1 a gravar, %2 sem alterações, %3 não "
                                "encontrados, %4 fora do plano%5; nada foi enviado.\n")
                     .arg(toWrite)
                     .arg(prepared.jobs.size() - toWrite)
                     .arg(prepared.missing.size())
                     .arg(prepared.unplanned.size())
                     .arg(refused));
    return Success;
}

} // namespace vorlane::cli
