#include "SearchCommand.h"

#include "Console.h"
#include "config/RecordFields.h"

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

} // namespace

void SearchCommand::addOptions(QCommandLineParser &parser)
{
    parser.addOption(directOption());
    parser.addOption(waitOption());
    parser.addOption(jsonOption());
}

QString SearchCommand::description() const
{
    return QStringLiteral(
        "Envia FIND por broadcast (ou pela ligação direta com --direct) e lista os Vorlanes\n"
        "que respondem, na ordem das respostas. Sai com 3 quando nenhum responde.");
}

int SearchCommand::run(const QCommandLineParser &parser)
{
    if (!parser.positionalArguments().isEmpty())
        return fail(BadUsage, QStringLiteral("argumento a mais: \"%1\"")
                                  .arg(parser.positionalArguments().constFirst()));
    const auto direct = directAddress(parser);
    const auto wait = waitMs(parser);
    if (!direct || !wait)
        return BadUsage;

    BoardLink link;
    if (!link.open())
        return portBusy();
    const BoardLink::Search search = link.search(*direct, *wait);
    if (!search.sent)
        return fail(TransferFailed, QStringLiteral("a procura não pôde ser enviada."));
    const int status = search.boards.isEmpty() ? BoardNotFound : Success;

    if (jsonOutput()) {
        QJsonArray boards;
        for (const BoardConfig &record : search.boards) {
            QJsonObject board;
            for (const auto &[offset, heading] : Columns) {
                const RecordField *field = recordFieldAt(offset);
                board.insert(QLatin1String(field->name), fieldToJson(record, *field));
            }
            boards.append(board);
        }
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("boards"), boards}});
    } else if (!search.boards.isEmpty()) {
        QList<QStringList> rows{{}};
        for (const auto &[offset, heading] : Columns)
            rows.front() << QString::fromUtf16(heading);
        for (const BoardConfig &record : search.boards) {
            QStringList row;
            for (const auto &[offset, heading] : Columns)
                row << fieldDisplayText(record, *recordFieldAt(offset));
            rows << row;
        }
        QList<qsizetype> widths(Columns.size(), 0);
        for (const QStringList &row : rows) {
            for (qsizetype c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], row[c].size());
        }
        for (const QStringList &row : rows) {
            QString line;
            for (qsizetype c = 0; c < row.size(); ++c)
                line += c + 1 < row.size() ? row[c].leftJustified(widths[c] + 2) : row[c];
            Console::out(line + QLatin1Char('\n'));
        }
    }
    Console::err(search.boards.isEmpty() ? QStringLiteral("Procura sem resultados\n")
                                         : QStringLiteral("Procura completa\n"));
    return status;
}

} // namespace vorlane::cli
