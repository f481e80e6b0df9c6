/*
 * Runs vorlane audit. It reads an optional plan, then reads the journal's entries, then runs one
 * board search, and hands the plan, the journal and the found boards to auditPlant. It then
 * optionally writes a CSV report and prints each board's verdict, as text or as a single JSON
 * object. The exit status starts from whether every board conforms, and can be raised when the
 * report cannot be written. The journal is read before the search so that an unreadable journal
 * without a plan stops the command before anything is sent.
 */
#include "AuditCommand.h"

#include "CommandOptions.h"
#include "Console.h"
#include "commission/PlanReader.h"
#include "commission/PlantAudit.h"
#include "journal/JournalAccess.h"
#include "journal/JournalRecorder.h"

#include <QJsonArray>

namespace vorlane::cli {
namespace {

QCommandLineOption csvOption()
{
    return QCommandLineOption(QStringLiteral("csv"),
                              QStringLiteral("Escreve o veredito de cada Vorlane neste arquivo "
                                             "CSV, um relatório para o cliente."),
                              QStringLiteral("FILE"));
}

QString boardLine(const AuditBoard &board)
{
    QStringList plant;
    // Empty tag or location text is skipped, so a board with neither gets no "()" and no stray
    // comma.
    for (const QString &text : {board.tag, board.location}) {
        if (!text.isEmpty())
            plant << Console::boardText(text);
    }
    QString line = board.mac;
    if (!plant.isEmpty())
        line += QStringLiteral(" (%1)").arg(plant.join(QStringLiteral(", ")));
    if (const QString ip = board.ip(); !ip.isEmpty())
        line += QStringLiteral("  ") + ip;
    return line + QStringLiteral("  ") + auditVerdictText(board.verdict) + QLatin1Char('\n');
}

} // namespace

void AuditCommand::addOptions(QCommandLineParser &parser)
{
    // At most one positional argument; run() refuses a second one.
    parser.addPositionalArgument(QStringLiteral("PLAN"),
                                 QStringLiteral("O plano (CSV); sem ele, o diário."),
                                 QStringLiteral("[PLAN]"));
    CommandOptions::addSearchOptions(parser);
    parser.addOption(CommandOptions::json());
    parser.addOption(csvOption());
}

QString AuditCommand::description() const
{
    return QStringLiteral(
        "Procura durante todo o --wait e dá a cada Vorlane encontrado ou esperado um\n"
        "veredito: \"Conforme\", \"Diferente\" (cada campo, esperado → informado; uma senha\n"
        "como \"(alterada)\"), \"Ausente\" (esperado, não respondeu) ou \"Desconhecido\"\n"
        "(respondeu, nada diz o que deve ter). Esperado é o alvo da linha do plano, preparado\n"
        "como o commission prepara; fora do plano, a última gravação verificada do diário.\n"
        "Sem PLAN, esperam-se os Vorlanes com uma gravação verificada no diário. Envia só a\n"
        "procura. --csv escreve o relatório (Tag;Local;MAC;IP;Máscara;Gateway;Versão;\n"
        "Resultado;Detalhe;Hora). Sai com 0 quando todos estão conformes, senão com 9; 2 num\n"
        "plano inválido; 8 sem PLAN quando o diário não pode ser lido.");
}

int AuditCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    // Only the first extra argument is named in the error.
    if (positional.size() > 1)
        return fail(BadUsage, QStringLiteral("argumento a mais: \"%1\"").arg(positional[1]));
    const auto options = searchOptions(parser);
    if (!options)
        return BadUsage;

    std::optional<CommissionPlan> plan;
    if (!positional.isEmpty()) {
        const PlanReading reading = readPlan(positional.constFirst());
        // Warnings are printed even when the plan is then rejected, so the user sees them together
        // with the errors.
        for (const PlanProblem &warning : reading.warnings)
            Console::err(QStringLiteral("vorlane %1: %2\n").arg(name(), warning.message()));
        if (!reading.plan)
            return fail(BadUsage, messages(reading.errors).join(QLatin1Char('\n')));
        plan = reading.plan;
    }
    // Without a plan the journal says what to expect; with one, only for boards outside it.
    AuditInput input;
    // An unreadable journal is fatal only without a plan (JournalUnusable, exit 8 per
    // description()); with a plan it is a warning, and boards outside the plan get no expectation.
    JournalAccess access = JournalAccess::open(journalLocation());
    std::optional<QList<JournalEntry>> entries =
        access.usable ? access.entries({}) : std::optional<QList<JournalEntry>>();
    if (!entries) {
        if (!plan)
            return fail(JournalUnusable, access.problem);
        Console::err(QStringLiteral("vorlane %1: %2; os Vorlanes fora do plano ficam sem o "
                                    "diário.\n")
                         .arg(name(), access.problem));
    }
    // When the journal cannot be read, the audit gets an empty journal.
    input.journal = entries.value_or(QList<JournalEntry>());

    BoardLink link;
    int searchStatus = Success;
    // searchBoards reports its own failure (busy port, request not sent) and leaves the exit
    // status in searchStatus.
    if (!searchBoards(link, *options, searchStatus))
        return searchStatus;
    // The timestamp is taken after the search ends and becomes each report row's time.
    const QDateTime searched = QDateTime::currentDateTimeUtc();
    // The pointer refers to the local plan, which outlives auditPlant's use of it inside this
    // function.
    input.plan = plan ? &*plan : nullptr;
    input.found = link.discovery().listedBoards();
    const PlantAudit audit = auditPlant(input);
    if (!audit.errors.isEmpty())
        return fail(BadUsage, messages(audit.errors).join(QLatin1Char('\n')));
    int status = audit.conforming() ? Success : NotConforming;

    if (parser.isSet(csvOption())) {
        QString error;
        if (!saveCommissionReport(parser.value(csvOption()), audit.reportRows(searched), &error)) {
            Console::err(QStringLiteral("vorlane %1: não foi possível gravar %2: %3\n")
                             .arg(name(), parser.value(csvOption()), error));
            // max keeps the more serious code. Using the codes in description(), a conforming run
            // whose CSV fails to save exits 2, and a non-conforming one stays at 9.
            status = std::max<int>(status, BadUsage);
        }
    }
    if (jsonOutput()) {
        QJsonArray boards;
        for (const AuditBoard &board : audit.boards)
            boards.append(board.toJson());
        // In JSON mode the boards and the status go out as a single object, and the differences
        // stay inside each board's JSON.
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("boards"), boards}});
    } else {
        for (const AuditBoard &board : audit.boards) {
            Console::out(boardLine(board));
            // Each difference and each problem goes under its board line, indented by four spaces.
            for (const FieldChange &difference : board.differences)
                Console::out(QStringLiteral("    ") + Console::boardText(difference.text()) +
                             QLatin1Char('\n'));
            if (!board.problem.isEmpty())
                Console::out(QStringLiteral("    ") + board.problem + QLatin1Char('\n'));
        }
    }
    // The summary always goes to standard error, so standard output holds only the board lines or
    // the JSON.
    Console::err(audit.summary() + QLatin1Char('\n'));
    return status;
}

} // namespace vorlane::cli
