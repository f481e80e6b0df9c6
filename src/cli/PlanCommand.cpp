/*
 * Writes a commissioning plan from a single search. Each board found becomes one CSV row: its MAC,
 * empty Tag and Local cells, then the reported columns read back through cellText. A parallel list
 * of NumberedRow keeps each row's subnet and, unless the address is shared, its IP, so that
 * numberAddresses can fill the IP column when --ip-from is given; the two lists stay
 * index-aligned. The CSV goes to FILE through FileSaver or else to standard output, and the board
 * count goes to standard error.
 */
#include "PlanCommand.h"

#include "Console.h"
#include "commission/AddressNumbering.h"
#include "commission/CommissionPlan.h"
#include "commission/PlanReader.h"
#include "config/FileSaver.h"
#include "config/RecordFields.h"
#include "discovery/NetworkAdapter.h"

#include <QFile>

namespace vorlane::cli {
namespace {

// The fields of a new plan, after MAC, Tag and Local, as the boards report them.
constexpr const char *ReportedColumns[] = {"IP",       "Subnet", "GW",       "Speed",
                                           "DataBits", "Parity", "StopBits", "Flow"};

// A field's value as --set reads it back.
QString cellText(const BoardConfig &record, const char *name)
{
    // Each name passed in must be one that findRecordField knows, since its result is dereferenced
    // directly.
    const QJsonValue value = fieldToJson(record, *findRecordField(QString::fromLatin1(name)));
    // Booleans become "1" or "0" and numbers become their integer text, so the cell reads back the
    // same way through --set. Any other value is used as a string.
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

} // namespace

void PlanCommand::addOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("O plano a escrever (sem ele, a saída padrão)."),
                                 QStringLiteral("[FILE]"));
    parser.addOption(CommandOptions::ipFrom());
    parser.addOption(CommandOptions::wait());
}

QString PlanCommand::description() const
{
    return QStringLiteral(
        "Procura durante todo o --wait e escreve um plano de comissionamento (CSV, como\n"
        "\"Salvar lista...\") com uma linha por Vorlane encontrado: MAC, Tag e Local vazios,\n"
        "IP (vazio quando dois ou mais Vorlanes informam o mesmo), Subnet, GW e os campos\n"
        "seriais como os Vorlanes os informam. Com --ip-from, as linhas sem IP são\n"
        "numeradas pela regra de vorlane commission --ip-from. Sai com 3 quando nenhum\n"
        "Vorlane responde e com 2 quando a rede não tem endereços livres para todos.");
}

int PlanCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    // Only one FILE is accepted, and the first surplus argument is named in the error.
    if (positional.size() > 1)
        return fail(BadUsage, QStringLiteral("argumento a mais: \"%1\"").arg(positional[1]));
    const auto first = ipFrom(parser);
    const auto wait = waitMs(parser);
    // Both helpers give an empty optional on a bad value, and the command then exits with BadUsage
    // without adding a message of its own.
    if (!first || !wait)
        return BadUsage;

    BoardLink link;
    int status = Success;
    SearchOptions options;
    options.waitMs = *wait;
    const auto search = searchBoards(link, options, status);
    // searchBoards sets status when it returns nothing, and that status becomes the exit code.
    if (!search)
        return status;
    if (search->boards.isEmpty())
        return fail(BoardNotFound, QStringLiteral("nenhum Vorlane respondeu em %1 ms.").arg(*wait));

    // This order fixes the indexes used below: 0 MAC, 1 Tag, 2 Local, 3 IP, 4 Subnet, because
    // ReportedColumns starts with IP and then Subnet.
    QStringList columns{QLatin1String(PlanColumn::Mac), QLatin1String(PlanColumn::Tag),
                        QLatin1String(PlanColumn::Local)};
    for (const char *name : ReportedColumns)
        columns << QLatin1String(name);
    QList<QStringList> rows;
    QList<NumberedRow> numbered;
    for (const BoardConfig &board : search->boards) {
        QStringList row{board.macText(), {}, {}};
        for (const char *name : ReportedColumns)
            row << cellText(board, name);
        // An address that several boards share names none of them.
        const bool shared = link.discovery().boardsReportingIp(board) > 1;
        if (shared)
            row[3].clear();
        NumberedRow numberedRow;
        // The subnet is parsed back from the row's own text, so it is the same value the CSV
        // shows.
        numberedRow.subnet = QHostAddress(row[4]);
        if (!shared)
            numberedRow.ip = QHostAddress(row[3]);
        numbered << numberedRow;
        rows << row;
    }
    // The outer optional only says that the option parsed. The inner one is empty when --ip-from
    // was not given, and then the reported IPs stay as they are.
    if (*first) {
        const AddressNumbering numbering =
            numberAddresses(**first, numbered, localAddresses(systemAdapters().adapters()));
        if (!numbering.addresses)
            return fail(BadUsage, numbering.error);
        // The IP cell of every row is overwritten by index, so a successful numbering must hold an
        // address for each entry of numbered, in the same order.
        for (qsizetype i = 0; i < rows.size(); ++i)
            rows[i][3] = numbering.addresses->at(i).toString();
    }

    const QByteArray csv = planCsv(columns, rows);
    if (!positional.isEmpty()) {
        QString error;
        if (!FileSaver::save(positional.constFirst(), csv, FileSaver::Access::Usual, &error))
            return fail(BadUsage, error);
    } else {
        QFile out;
        // A short write to standard output counts as a failure, just like a failed open.
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(csv) != csv.size())
            return fail(TransferFailed, QStringLiteral("a saída padrão não aceitou o plano."));
    }
    // The count goes to standard error, so that standard output holds only the CSV.
    const qsizetype count = search->boards.size();
    Console::err(QStringLiteral("Plano: %1 %2\n")
                     .arg(count)
                     .arg(count == 1 ? QStringLiteral("Vorlane") : QStringLiteral("Vorlanes")));
    return Success;
}

} // namespace vorlane::cli
