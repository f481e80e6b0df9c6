/*
 * Implements vorlane history. run checks the arguments and turns an optional MAC and --since into
 * a JournalQuery. It then opens the local journal through JournalAccess, asks it for the matching
 * entries and prints them in one of three forms. JSON and CSV go to standard output as a whole.
 * Plain text writes a header line per entry followed by its indented detail lines, and the entry
 * count goes to standard error.
 */
#include "HistoryCommand.h"

#include "Console.h"
#include "journal/JournalAccess.h"
#include "journal/JournalRecorder.h"
#include "journal/JournalReport.h"

#include <QFile>
#include <QJsonArray>

namespace vorlane::cli {
namespace {

QCommandLineOption sinceOption()
{
    return QCommandLineOption(QStringLiteral("since"),
                              QStringLiteral("Só as entradas desde esta data (AAAA-MM-DD, no fuso "
                                             "deste computador) ou hora (ISO 8601)."),
                              QStringLiteral("DATE"));
}

QCommandLineOption csvOption()
{
    return QCommandLineOption(QStringLiteral("csv"),
                              QStringLiteral("Escreve as entradas como CSV (UTF-8 com BOM, \";\", "
                                             "CRLF), como \"Salvar lista...\"."));
}

// Only a text of exactly ten characters is taken as a date, and it becomes that day's local
// midnight. Anything else goes to the date-time parsers, first with milliseconds, then without. If
// none match, the result is nullopt, which run reports as bad usage.
std::optional<QDateTime> parseSince(const QString &text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid() && text.size() == 10)
        return date.startOfDay();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

void HistoryCommand::addOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("MAC"),
                                 QStringLiteral("Só as entradas deste Vorlane."),
                                 QStringLiteral("[MAC]"));
    parser.addOption(sinceOption());
    parser.addOption(CommandOptions::json());
    parser.addOption(csvOption());
}

QString HistoryCommand::description() const
{
    return QStringLiteral(
        "Lista as entradas do diário de alterações, da mais nova para a mais velha: hora,\n"
        "operação, MAC, usuário e computador, resultado, e os campos que cada uma mudou\n"
        "(campo: antes → depois; uma senha como \"(alterada)\"). Uma entrada cujo pedido saiu\n"
        "e cujo resultado nunca veio aparece como inacabada. Não usa a rede: funciona com a\n"
        "janela ou outro vorlane abertos. Sai com 8 quando o diário não pode ser lido.");
}

int HistoryCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    // The MAC is optional, so no positional means every board's entries. Two or more positionals
    // are bad usage.
    if (positional.size() > 1)
        return fail(BadUsage, QStringLiteral("indique no máximo um MAC (veja vorlane history "
                                             "--help)"));
    // The conflict is checked before the journal is opened, so this combination fails with
    // BadUsage even when the journal is unusable.
    if (parser.isSet(csvOption()) && jsonOutput())
        return fail(BadUsage, QStringLiteral("--json e --csv não vão juntos"));
    JournalQuery query;
    if (!positional.isEmpty()) {
        // The argument must parse as a selector and be a MAC, not some other kind of selector. The
        // query then holds the selector's own text, not the raw argument.
        const auto selector = BoardSelector::parse(positional.constFirst());
        if (!selector || !selector->isMac())
            return fail(BadUsage, QStringLiteral("MAC deve ser como 02:1A:0B:C4:00:FF: \"%1\"")
                                      .arg(positional.constFirst()));
        query.boardMac = selector->text();
    }
    if (parser.isSet(sinceOption())) {
        query.since = parseSince(parser.value(sinceOption()));
        if (!query.since)
            return fail(BadUsage,
                        QStringLiteral("--since: esperado AAAA-MM-DD ou uma hora ISO 8601: \"%1\"")
                            .arg(parser.value(sinceOption())));
    }
    // A journal file that does not exist yet is usable with a null journal, so the command lists
    // nothing and succeeds. A disabled journal, or one that cannot be opened, fails with
    // JournalUnusable.
    const JournalAccess access = JournalAccess::open(journalLocation());
    if (!access.usable)
        return fail(JournalUnusable, access.problem);
    QList<JournalEntry> entries;
    if (access.journal) {
        const auto found = access.journal->entries(query);
        // An empty optional means the read failed, which is not the same as finding no entries.
        if (!found)
            return fail(JournalUnusable, journalProblem(*access.journal));
        entries = *found;
    }

    // JSON output prints no count line on standard error.
    if (jsonOutput()) {
        QJsonArray array;
        for (const JournalEntry &entry : std::as_const(entries))
            array.append(JournalReport::toJson(entry));
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), Success},
                       {QStringLiteral("entries"), array}});
        return Success;
    }
    if (parser.isSet(csvOption())) {
        // The bytes as they are: CR LF line ends, which the console would show as \x0D.
        const QByteArray csv = JournalReport::toCsv(entries);
        QFile out;
        // The raw bytes go through a QFile opened on stdout rather than through Console::out. A
        // failed open or a short write returns TransferFailed.
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(csv) != csv.size())
            return fail(TransferFailed, QStringLiteral("a saída padrão não aceitou o CSV."));
        return Success;
    }
    for (const JournalEntry &entry : std::as_const(entries)) {
        // The time is converted to UTC before formatting, so every line shows the same zone
        // whatever offset the entry was stored with.
        QString text = QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                           .arg(entry.timeUtc.toUTC().toString(Qt::ISODate), entry.operation,
                                entry.boardMac, JournalReport::userText(entry),
                                Console::boardText(JournalReport::resultText(entry)),
                                entry.id.toString(QUuid::WithoutBraces));
        for (const QString &line : JournalReport::detailLines(entry))
            text += QStringLiteral("    ") + Console::boardText(line) + QLatin1Char('\n');
        Console::out(text);
    }
    // The count goes to standard error, so standard output holds only the entries. A count of 1
    // takes the singular word, and 0 or more than one take the plural.
    Console::err(
        QStringLiteral("vorlane history: %1 %2\n")
            .arg(entries.size())
            .arg(entries.size() == 1 ? QStringLiteral("entrada") : QStringLiteral("entradas")));
    return Success;
}

} // namespace vorlane::cli
