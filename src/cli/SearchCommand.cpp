/*
 * Lists the boards that answered one search, either as a text table or as JSON. Columns drives
 * both forms: its field offsets select record fields through recordFieldAt, and its headings head
 * the table. For each board, the discovery's origin and warnings, looked up by MAC text, supply
 * the adapter and the warning lines. The exit status comes from the outcome, empty or complete,
 * and standard error always gets a summary line that counts the boards.
 */
#include "SearchCommand.h"

#include "Console.h"
#include "config/RecordFields.h"
#include "status/Outcome.h"

#include <QJsonArray>

namespace vorlane::cli {
namespace {

using F = BoardConfig::Field;

// The columns of the list: the field and its heading (the window's captions).
const std::array<std::pair<int, const char16_t *>, 5> Columns{{
    {F::MAC, u"MAC"},
    {F::IP, u"IP"},
    {F::Version, u"Versão"},
    {F::ClientMode, u"Modo de Operação"},
    {F::IPMethod, u"Método IP"},
}};

// This prefix starts each warning line printed under a board in the text table.
constexpr char16_t WarningIndent[] = u"  Aviso: ";

// {"name", "address"} of the adapter the board answered on; for a board found by a range,
// "direto" and the address it answered at; or null.
QJsonValue adapterJson(const BoardOrigin &origin)
{
    // A board found by a range gets RangeAdapterName as its adapter name and the sender address it
    // answered from.
    if (origin.range)
        return QJsonObject{{QStringLiteral("name"), QString::fromUtf16(RangeAdapterName)},
                           {QStringLiteral("address"), origin.sender.toString()}};
    const std::optional<AdapterAddress> address = origin.adapterAddress();
    // The value is null when the origin has no adapter address.
    if (!address)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("name"), origin.adapter.name},
                       {QStringLiteral("address"), address->ip.toString()}};
}

} // namespace

void SearchCommand::addOptions(QCommandLineParser &parser)
{
    CommandOptions::addSearchOptions(parser);
    CommandOptions::addRangeOptions(parser);
    parser.addOption(CommandOptions::json());
}

QString SearchCommand::description() const
{
    const QString text = QStringLiteral(
        "Envia FIND por broadcast por cada adaptador de rede (ou pela ligação direta com\n"
        "--direct) e lista os Vorlanes que respondem, na ordem das respostas, com o adaptador\n"
        "em que cada um respondeu e, nas linhas abaixo dele, os seus avisos. Na saída de erro,\n"
        "quantos responderam (\"%1: 4 Vorlanes\"). Sai com %2 quando nenhum\n"
        "responde.\n\n"
        "Com --range ou --site, envia FIND pela ligação direta (porta TCP 1461) a cada\n"
        "endereço das faixas, muitos ao mesmo tempo, também além de um roteador; o adaptador\n"
        "desses Vorlanes é \"direto\". Num terminal, o andamento vai para a saída de erro.");
    // The placeholders are filled from Outcomes, so the help text shows the same summary text and
    // exit status that run uses.
    return text.arg(Outcomes::text(Outcome::SearchComplete))
        .arg(Outcomes::exitStatus(Outcome::SearchWithoutResults));
}

int SearchCommand::run(const QCommandLineParser &parser)
{
    // search takes no positional arguments, and the first one given is named in the error.
    if (!parser.positionalArguments().isEmpty())
        return fail(BadUsage, QStringLiteral("argumento a mais: \"%1\"")
                                  .arg(parser.positionalArguments().constFirst()));
    const auto options = searchOptionsWithRanges(parser);
    if (!options)
        return BadUsage;

    BoardLink link;
    int status = Success;
    const auto found = searchBoards(link, *options, status);
    if (!found)
        return status;
    const BoardLink::Search &search = *found;
    const Outcome outcome =
        search.boards.isEmpty() ? Outcome::SearchWithoutResults : Outcome::SearchComplete;
    // status is replaced by the outcome's exit status, so an empty search exits with
    // SearchWithoutResults' status and the JSON reports the same value.
    status = Outcomes::exitStatus(outcome);

    BoardDiscovery &discovery = link.discovery();
    if (jsonOutput()) {
        QJsonArray boards;
        for (const BoardConfig &record : search.boards) {
            QJsonObject board;
            for (const auto &[offset, heading] : Columns) {
                const RecordField *field = recordFieldAt(offset);
                // JSON keys are the record field names, not the Portuguese headings used in the
                // table.
                board.insert(QLatin1String(field->name), fieldToJson(record, *field));
            }
            const QString key = record.macText();
            board.insert(QStringLiteral("adapter"), adapterJson(discovery.origin(key)));
            board.insert(QStringLiteral("warnings"),
                         QJsonArray::fromStringList(discovery.warnings(key)));
            boards.append(board);
        }
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("boards"), boards}});
    } else if (!search.boards.isEmpty()) {
        // The first row is the heading row, so board i sits at row i + 1. This is why the warning
        // loop reads boards[r - 1].
        QList<QStringList> rows{{}};
        for (const auto &[offset, heading] : Columns)
            rows.front() << QString::fromUtf16(heading);
        rows.front() << QStringLiteral("Adaptador");
        for (const BoardConfig &record : search.boards) {
            QStringList row;
            for (const auto &[offset, heading] : Columns)
                row << Console::boardText(fieldDisplayText(record, *recordFieldAt(offset)));
            rows << (row << adapterText(discovery.origin(record.macText())));
        }
        // Each column's width is the longest cell in it, heading included, taken over all rows.
        QList<qsizetype> widths(rows.front().size(), 0);
        for (const QStringList &row : rows) {
            for (qsizetype c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], row[c].size());
        }
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QString line;
            for (qsizetype c = 0; c < rows[r].size(); ++c)
                line += rows[r][c].leftJustified(widths[c] + 2);
            Console::out(line.trimmed() + QLatin1Char('\n'));
            // A board's warnings go on the lines below it.
            if (r > 0) {
                for (const QString &warning : discovery.warnings(search.boards[r - 1].macText()))
                    Console::out(QString::fromUtf16(WarningIndent) + warning + QLatin1Char('\n'));
            }
        }
    }
    // How many answered, so that a board missing from the list shows.
    const qsizetype count = search.boards.size();
    // For example, with four boards this gives the SearchComplete text followed by ": 4 Vorlanes".
    // With none, it gives the SearchWithoutResults text alone. The line goes to standard error in
    // JSON mode too.
    QString summary = Outcomes::text(outcome);
    if (count > 0)
        summary += QStringLiteral(": %1 %2").arg(count).arg(
            count == 1 ? QStringLiteral("Vorlane") : QStringLiteral("Vorlanes"));
    Console::err(summary + QLatin1Char('\n'));
    return status;
}

} // namespace vorlane::cli
