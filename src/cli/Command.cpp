/*
 * Base of the vorlane subcommands. execute() parses the arguments with the options from
 * addOptions, answers --help, decides the JSON mode and then calls run(). The shared helpers parse
 * the search options, search for and pick out a board, refuse shared MACs, IPs and taken
 * addresses, and run a verified write. Every error goes through fail(), which prints it on
 * standard error and, in JSON mode, also as a JSON object, and returns the status so callers can
 * return it directly. Helpers that return an optional have already reported their own error when
 * they return nothing.
 */
#include "Command.h"

#include "CliJournal.h"
#include "Console.h"
#include "SweepProgress.h"
#include "commission/CommissionOutcome.h"
#include "config/RecordFields.h"
#include "config/SettingAssignment.h"
#include "discovery/RangeSites.h"
#include "net/DottedAddress.h"

#include <QCoreApplication>

namespace vorlane::cli {
namespace {

// Upper limit in ms for --wait and --connect-timeout: 600000 ms is ten minutes.
constexpr int MaxWaitMs = 600000;

// Added by both helpText() and execute(), so -h and --help parse for every command.
QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("Mostra esta ajuda."));
}

} // namespace

// Each name must match a secret record field. Duplicates are compared by the field's own name, so
// two spellings of the same field count as the same field. named is filled across the loop, and
// checking stops at the first error.
bool Command::checkSecretNames(const QStringList &secrets, QStringList &named)
{
    for (const QString &secret : secrets) {
        const RecordField *field = matchRecordField(secret);
        if (!field || !field->secret) {
            fail(BadUsage, QStringLiteral("--secret: esperado TCPPass ou PPPoEPass: \"%1\"")
                               .arg(shownSettingText(secret)));
            return false;
        }
        const QString fieldName = QLatin1String(field->name);
        if (named.contains(fieldName)) {
            fail(BadUsage, FieldError{fieldName, QStringLiteral("dado mais de uma vez")}.message());
            return false;
        }
        named << fieldName;
    }
    return true;
}

std::optional<QStringList> Command::readSecrets(const QStringList &secrets)
{
    QStringList settings;
    for (const QString &secret : secrets) {
        // One prompt per name, in the given order; each answer becomes a "Name=value" setting.
        const auto value = Console::readSecretLine(QStringLiteral("Senha %1: ").arg(secret));
        if (!value) {
            fail(BadUsage,
                 FieldError{secret, QStringLiteral("a entrada padrão terminou antes desta senha")}
                     .message());
            return std::nullopt;
        }
        settings << secret + QLatin1Char('=') + *value;
    }
    return settings;
}

std::optional<std::optional<QHostAddress>> Command::ipFrom(const QCommandLineParser &parser)
{
    if (!parser.isSet(CommandOptions::ipFrom()))
        return std::optional<QHostAddress>();
    const QString text = parser.value(CommandOptions::ipFrom());
    const auto address = ParseDottedAddress(text);
    if (!address) {
        fail(BadUsage,
             QStringLiteral("--ip-from: não é um endereço IP como 192.168.0.7: \"%1\"").arg(text));
        return std::nullopt;
    }
    return std::optional<QHostAddress>(QHostAddress(quint32((*address)[0]) << 24 |
                                                    quint32((*address)[1]) << 16 |
                                                    quint32((*address)[2]) << 8 | (*address)[3]));
}

QString Command::helpText()
{
    // This parser exists only to get Qt's option listing for the help text.
    QCommandLineParser parser;
    parser.addOption(helpOption());
    addOptions(parser);
    QString options = parser.helpText();
    // The parser's headings, in the language of Qt's translation when one is loaded.
    const QString optionsHeading = QCoreApplication::translate("QCommandLineParser", "Options:");
    const qsizetype at = options.indexOf(optionsHeading);
    // Qt's own usage line comes before the options heading and is cut off; if the heading is not
    // found, no option list is shown.
    options = at >= 0 ? options.mid(at) : QString();
    options.replace(optionsHeading, QStringLiteral("Opções:"));
    options.replace(QCoreApplication::translate("QCommandLineParser", "Arguments:"),
                    QLatin1String("Argumentos:"));
    return QStringLiteral("Uso: vorlane %1\n\n%2\n\n%3").arg(synopsis(), description(), options);
}

int Command::execute(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Options after the positional arguments still count as options, so "audit plan.csv --json" is
    // read as intended.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(helpOption());
    addOptions(parser);
    // parse() treats the first item as the program name, so one is put in front of the arguments.
    const bool parsed = parser.parse(QStringList{QStringLiteral("vorlane")} + arguments);
    // Also a command line that does not parse answers in JSON when it asks for it.
    m_json = parsed ? parser.optionNames().contains(QStringLiteral("json")) &&
                          parser.isSet(QStringLiteral("json"))
                    : arguments.contains(QStringLiteral("--json"));
    if (!parsed)
        return fail(BadUsage,
                    parser.errorText() + QStringLiteral(" (veja vorlane %1 --help)").arg(name()));
    // --help takes precedence and skips run() entirely.
    if (parser.isSet(QStringLiteral("help"))) {
        Console::out(helpText());
        return Success;
    }
    return run(parser);
}

JournalLocation Command::journalLocation() const
{
    // The run's journal location honours --no-journal; a command without one reads the environment
    // alone.
    return m_journal ? m_journal->location() : JournalLocation::fromEnvironment();
}

int Command::fail(int status, const QString &message)
{
    // The message always goes to standard error, also in JSON mode.
    Console::err(QStringLiteral("vorlane %1: %2\n").arg(name(), message));
    if (m_json)
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("error"), message}});
    return status;
}

int Command::portBusy()
{
    return fail(PortBusy, QStringLiteral("a porta UDP 5001 já está em uso (a janela de "
                                         "configuração ou outro comando vorlane está aberto); "
                                         "nada foi enviado."));
}

int Command::notABoard(const QString &text)
{
    return fail(BadUsage, QStringLiteral("BOARD deve ser um MAC (02:1A:0B:C4:00:FF) ou um "
                                         "endereço IP: \"%1\"")
                              .arg(text));
}

int Command::boardNotFound(const BoardLookup &lookup, int waitMs)
{
    // The --wait hint is added only when nothing matched; several matches are not a matter of
    // timing.
    if (lookup.matches > 0)
        return fail(BoardNotFound, lookup.problem);
    return fail(BoardNotFound, lookup.problem + QStringLiteral(" Um Vorlane que responde devagar "
                                                               "fica de fora: tente um --wait "
                                                               "maior que %1 ms.")
                                                    .arg(waitMs));
}

// Same nested optional as ipFrom(). The text is returned as typed, not normalised.
std::optional<std::optional<QString>> Command::directAddress(const QCommandLineParser &parser)
{
    if (!parser.isSet(CommandOptions::direct()))
        return std::optional<QString>();
    const QString text = parser.value(CommandOptions::direct());
    if (!ParseDottedAddress(text)) {
        fail(BadUsage,
             QStringLiteral("--direct: não é um endereço IP como 192.168.0.7: \"%1\"").arg(text));
        return std::nullopt;
    }
    return std::optional<QString>(text);
}

std::optional<int> Command::waitMs(const QCommandLineParser &parser)
{
    // Absent means the default of 1000 ms; 0 to 600000 is accepted, so 0 waits for no replies at
    // all.
    if (!parser.isSet(CommandOptions::wait()))
        return DefaultWaitMs;
    bool ok = false;
    const QString text = parser.value(CommandOptions::wait());
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > MaxWaitMs) {
        fail(BadUsage, QStringLiteral("--wait: esperado um número de 0 a %1 milissegundos: \"%2\"")
                           .arg(MaxWaitMs)
                           .arg(text));
        return std::nullopt;
    }
    return value;
}

std::optional<SearchOptions> Command::searchOptions(const QCommandLineParser &parser)
{
    // Both are checked, so that both mistakes are reported at once.
    const auto direct = directAddress(parser);
    const auto wait = waitMs(parser);
    if (!direct || !wait)
        return std::nullopt;
    SearchOptions options;
    options.direct = *direct;
    options.waitMs = *wait;
    return options;
}

std::optional<SearchOptions> Command::searchOptionsWithRanges(const QCommandLineParser &parser)
{
    const auto options = searchOptions(parser);
    return options ? withRanges(parser, *options) : std::nullopt;
}

// Each --range is parsed on its own, so the refusal names the bad one, and the loop stops at the
// first. Every problem found is reported before returning nullopt.
std::optional<SearchOptions> Command::withRanges(const QCommandLineParser &parser,
                                                 SearchOptions options)
{
    bool ok = true;
    QString refusal;
    for (const QString &text : parser.values(CommandOptions::range())) {
        const auto ranges = RangeSites::parseRanges({text}, &refusal);
        if (!ranges) {
            ok = false;
            fail(BadUsage, QStringLiteral("--range: ") + refusal);
            break;
        }
        options.ranges << *ranges;
    }
    const QStringList siteNames = parser.values(CommandOptions::site());
    if (!siteNames.isEmpty()) {
        RangeSites sites;
        // A file that fails to load is reported, and the site loop still runs, so a name that then
        // cannot be found produces no second message.
        if (!sites.load()) {
            ok = false;
            fail(BadUsage, QStringLiteral("--site: ") + sites.error());
        }
        for (const QString &name : siteNames) {
            const std::optional<RangeSite> site = sites.find(name);
            const auto ranges =
                site ? RangeSites::parseRanges(site->ranges, &refusal) : std::nullopt;
            // Only the first unknown site is reported; the ranges of the sites that are known are
            // still added.
            if (ok && !ranges) {
                ok = false;
                fail(BadUsage,
                     QStringLiteral("--site: nenhum site \"%1\" em %2 (veja vorlane site list)")
                         .arg(name, sites.path()));
            }
            if (ranges)
                options.ranges << *ranges;
        }
    }
    // An unset option keeps the fallback. A bad or out-of-range value is reported and also keeps
    // the fallback; for example, --connections 0 is refused because the low bound is 1.
    const auto number = [&](const QCommandLineOption &option, int low, int high, int fallback) {
        if (!parser.isSet(option))
            return fallback;
        bool isNumber = false;
        const int value = parser.value(option).toInt(&isNumber);
        if (isNumber && value >= low && value <= high)
            return value;
        ok = false;
        fail(BadUsage, QStringLiteral("--%1: esperado um número de %2 a %3: \"%4\"")
                           .arg(option.names().constFirst())
                           .arg(low)
                           .arg(high)
                           .arg(parser.value(option)));
        return fallback;
    };
    options.sweep.inFlight =
        number(CommandOptions::connections(), 1, RangeSweep::MaxInFlight, options.sweep.inFlight);
    options.sweep.connectTimeoutMs =
        number(CommandOptions::connectTimeout(), 1, MaxWaitMs, options.sweep.connectTimeoutMs);
    options.broadcast = parser.isSet(CommandOptions::broadcast());
    // These three options mean nothing without ranges; only the first one found set is reported.
    if (ok && options.ranges.isEmpty()) {
        for (const QCommandLineOption &option :
             {CommandOptions::broadcast(), CommandOptions::connections(),
              CommandOptions::connectTimeout()}) {
            if (parser.isSet(option)) {
                ok = false;
                fail(BadUsage, QStringLiteral("--%1 só vale com --range ou --site")
                                   .arg(option.names().constFirst()));
                break;
            }
        }
    }
    // Ranges are swept over the direct link itself, so naming a --direct address as well is
    // refused.
    if (ok && !options.ranges.isEmpty() && options.direct) {
        ok = false;
        fail(BadUsage, QStringLiteral("--direct não se combina com --range nem com --site"));
    }
    if (!ok)
        return std::nullopt;
    return options;
}

std::optional<BoardSelector> Command::parseBoard(const QString &text)
{
    auto selector = BoardSelector::parse(text);
    // notABoard reports the bad text; the caller only needs to check for nullopt.
    if (!selector)
        notABoard(text);
    return selector;
}

std::optional<BoardConfig> Command::locateBoard(BoardLink &link, const QString &board,
                                                const QCommandLineParser &parser, int &status)
{
    const auto selector = parseBoard(board);
    // The search options are parsed only for a valid selector, so a bad board name yields a single
    // error.
    const auto options = selector ? searchOptions(parser) : std::nullopt;
    if (!options) {
        status = BadUsage;
        return std::nullopt;
    }
    return locateBoard(link, *selector, *options, status);
}

std::optional<BoardLink::Search> Command::searchBoards(BoardLink &link,
                                                       const SearchOptions &options, int &status,
                                                       const BoardLink::Enough &enough)
{
    // A search of ranges alone needs no UDP port: it runs beside the window.
    if ((options.ranges.isEmpty() || options.broadcast) && !link.open()) {
        status = portBusy();
        return std::nullopt;
    }
    BoardLink::Search search;
    if (options.ranges.isEmpty()) {
        search = link.search(options.direct, options.waitMs, enough);
    } else {
        // SweepProgress lives only for the length of this search.
        SweepProgress progress;
        search = link.searchRanges(
            options.ranges, options.sweep, options.broadcast, options.waitMs,
            [&](qint64 done, qint64 total) { progress.update(done, total); }, enough);
    }
    // Not sent means neither the broadcast nor the direct request nor any range could start.
    if (!search.sent) {
        status = fail(TransferFailed, QStringLiteral("a procura não pôde ser enviada."));
        return std::nullopt;
    }
    return search;
}

std::optional<BoardConfig> Command::locateBoard(BoardLink &link, const BoardSelector &selector,
                                                const SearchOptions &options, int &status,
                                                QList<BoardConfig> *everyBoard)
{
    // A MAC names one board at most; an IP may be reported by more than one.
    const auto search = searchBoards(link, options, status, [&](const QList<BoardConfig> &boards) {
        // With everyBoard requested, the whole wait is needed to collect every board, so the
        // search never ends early.
        return !everyBoard && selector.isMac() &&
               std::any_of(boards.begin(), boards.end(),
                           [&](const BoardConfig &record) { return selector.matches(record); });
    });
    if (!search)
        return std::nullopt;
    // findBoard sees only the boards that answered within the wait.
    const BoardLookup lookup = findBoard(search->boards, selector);
    if (!lookup.board) {
        status = boardNotFound(lookup, options.waitMs);
        return std::nullopt;
    }
    // everyBoard is filled only when the board was found.
    if (everyBoard)
        *everyBoard = search->boards;
    return lookup.board;
}

std::optional<BoardConfig> Command::locateBoardToChange(BoardLink &link,
                                                        const BoardSelector &selector,
                                                        const SearchOptions &options, int &status,
                                                        QList<BoardConfig> *everyBoard)
{
    QList<BoardConfig> all;
    const auto board = locateBoard(link, selector, options, status, &all);
    if (!board)
        return std::nullopt;
    // A MAC reported by two or more boards is refused before anything is sent.
    if (const int refused = sharedMac(link, *board)) {
        status = refused;
        return std::nullopt;
    }
    // Only a board found by a range sweep is also checked for an IP that other boards report.
    if (link.discovery().origin(board->macText()).range) {
        if (const int refused = sharedIp(link, *board)) {
            status = refused;
            return std::nullopt;
        }
    }
    if (everyBoard)
        *everyBoard = all;
    return board;
}

int Command::sharedMac(BoardLink &link, const BoardConfig &board)
{
    const QString mac = board.macText();
    // For example, 1 board reporting the MAC passes; 2 or more refuse with BoardNotFound and the
    // count.
    const qsizetype boards = link.discovery().boardsReportingMac(mac);
    if (boards < 2)
        return Success;
    return fail(BoardNotFound, CommissionOutcome::sharedMac(mac, boards).text());
}

int Command::sharedIp(BoardLink &link, const BoardConfig &board)
{
    const qsizetype boards = link.discovery().boardsReportingIp(board);
    if (boards < 2)
        return Success;
    return fail(
        BoardNotFound,
        CommissionOutcome::sharedIp(board.addressText(BoardConfig::Field::IP), boards).text());
}

int Command::refuseTakenAddress(const BoardConfig &sent, const BoardConfig &board,
                                const QList<BoardConfig> &found)
{
    // addressTakenBy gives the text of another found board that reports the IP about to be sent,
    // or nothing.
    const auto other = addressTakenBy(sent, board, found);
    if (!other)
        return Success;
    return fail(BadUsage,
                FieldError{QStringLiteral("IP"),
                           QStringLiteral("o Vorlane %1 já informa o endereço %2; nada foi "
                                          "enviado (--allow-duplicate-ip grava mesmo assim)")
                               .arg(*other, sent.addressText(BoardConfig::Field::IP))}
                    .message());
}

int Command::writeRecord(BoardLink &link, const WriteRequest &request, QJsonObject fields)
{
    // runVerifiedWrite writes through the link and records the change in this run's journal under
    // the command's name.
    const WriteRun run = runVerifiedWrite(link, request, journal(), name());
    if (run.result == WriteSettings::Result::NotSent)
        return fail(TransferFailed, QString::fromUtf16(WriteGeneralMessage));
    if (run.result == WriteSettings::Result::Stopped)
        return fail(BadUsage, run.messages.join(QLatin1Char(' ')));
    // Success needs a confirmed write and, when verification was asked for, a verified one too.
    const bool succeeded =
        run.result == WriteSettings::Result::Confirmed && (!request.verify || run.verified);
    const int status = succeeded ? Success : NoConfirmation;
    const QString mac = request.board.macText();
    // The caller's fields are extended with the common ones; a caller field with the same key is
    // overwritten.
    if (jsonOutput()) {
        fields.insert(QStringLiteral("command"), name());
        fields.insert(QStringLiteral("status"), status);
        fields.insert(QStringLiteral("MAC"), mac);
        fields.insert(QStringLiteral("outcome"), run.outcome);
        if (request.verify)
            fields.insert(QStringLiteral("verified"), run.verified);
        Console::json(fields);
    }
    // A failure always goes to standard error, also in JSON mode; a success is printed as text
    // only outside JSON mode.
    if (!succeeded)
        Console::err(QStringLiteral("vorlane %1: %2: %3\n").arg(name(), mac, run.outcome));
    else if (!jsonOutput())
        Console::out(mac + QStringLiteral(": ") + run.outcome + QLatin1Char('\n'));
    return status;
}

} // namespace vorlane::cli
