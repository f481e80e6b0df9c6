/*
 * Sends one firmware file to one or more boards at once, on one thread. Run checks the file and
 * selectors, searches for the whole wait, and resolves every selector before sending anything,
 * refusing boards whose MAC or IP is shared. Each board gets its own BoardUpload with its own
 * session, link, services and UploadFirmware command. The image is read once and journaled, and
 * all uploads start together. A queued finished handler per board records its status, closes its
 * journal entry and ends its progress row, while a 50 ms timer copies live progress to the rows.
 * The exit status is the highest of any board.
 */
#include "FirmwareCommand.h"

#include "CliJournal.h"
#include "Console.h"
#include "ConsoleServices.h"
#include "UploadProgress.h"
#include "config/FileTrust.h"
#include "discovery/BoardListReport.h"
#include "firmware/FirmwareChecks.h"
#include "firmware/FirmwareUpload.h"
#include "status/EventWait.h"
#include "status/OperationStatus.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <memory>

namespace vorlane::cli {
namespace {

// One board's upload: its own session values, links, services and command, so that the
// boards go on side by side.
struct BoardUpload
{
    BoardConfig board;
    SessionState session;
    std::unique_ptr<ConfigLink> link;
    std::unique_ptr<ConsoleServices> services;
    std::unique_ptr<UploadFirmware> command;
    // Where the direct link reaches it: the IP it reports, the --direct address, or for a board
    // found by a range the address it answered at.
    QString address;
    // Stays Success until the board's finished handler sets it from the command's result.
    int status = Success;
    QString outcome;
    // Set only when the journal's begin succeeds; otherwise finish receives nullopt.
    std::optional<QUuid> entry; // once journaled
};

// A message on one line: its lines joined, without the rule of the unreachable message.
QString oneLine(const QString &text)
{
    QStringList parts;
    // Empty lines are dropped, lines starting with "---" are skipped, and the rest are trimmed and
    // joined with spaces. For example, "A\n---\n  B\n" becomes "A B".
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("---")))
            parts << line.trimmed();
    }
    return parts.join(QLatin1Char(' '));
}

// Uploaded maps to 0 and Stopped (a check ended it) maps to 4; every other result, Running
// included, falls through to 6.
int statusOf(UploadFirmware::Result result)
{
    switch (result) {
    case UploadFirmware::Result::Uploaded:
        return Success;
    case UploadFirmware::Result::Stopped:
        return CheckFailed;
    case UploadFirmware::Result::NoDirectRequest:
    case UploadFirmware::Result::Failed:
    case UploadFirmware::Result::Running:
        break;
    }
    return TransferFailed;
}

} // namespace

void FirmwareCommand::addOptions(QCommandLineParser &parser)
{
    // FILE comes first, then one or more BOARD arguments, matching the usage checked below.
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("O arquivo de firmware."));
    parser.addPositionalArgument(QStringLiteral("BOARD"),
                                 QStringLiteral("O MAC de um Vorlane, ou o IP que ele informa "
                                                "(um ou mais)."),
                                 QStringLiteral("BOARD..."));
    CommandOptions::addSearchOptions(parser);
    CommandOptions::addRangeOptions(parser);
    parser.addOption(CommandOptions::json());
}

QString FirmwareCommand::description() const
{
    return QStringLiteral(
               "Procura os Vorlanes e envia FILE a cada um, como \"Firmware\" da janela: o eco\n"
               "ICMP, o pedido FIRS com a configuração que o Vorlane informou e o envio pela "
               "porta\n"
               "TCP 1470 vão para o IP que o Vorlane informou (ou, com --direct, que só vale para "
               "um\n"
               "Vorlane, para esse endereço); o comprimento, os blocos de 1024 bytes e as pausas "
               "são\n"
               "os da janela. Vários Vorlanes recebem ao mesmo tempo. Num terminal, uma barra de\n"
               "progresso por Vorlane; fora dele, uma linha por Vorlane com o resultado. Sai com "
               "o\n"
               "maior status entre os Vorlanes: 4 quando uma verificação falhou (eco, endereço),\n"
               "6 quando o envio falhou. Recusa (com 3, antes de enviar a qualquer Vorlane) um\n"
               "Vorlane cujo IP outro Vorlane também informa, ou cujo MAC mais de um Vorlane\n"
               "informa; para o saber, espera as respostas durante todo o --wait.\n\n") +
           CommandOptions::rangeChangeText();
}

int FirmwareCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < 2)
        return fail(BadUsage, QStringLiteral("indique FILE e pelo menos um BOARD (veja vorlane "
                                             "firmware --help)"));
    const QString file = positional.constFirst();
    // The file is checked before any search, so a missing or oversized file fails with 2 without
    // touching the network.
    if (!firmwareFileExists(file))
        return fail(BadUsage, FirmwareText::missingFile(file));
    if (QFileInfo(file).size() > MaxFirmwareLength)
        return fail(BadUsage, FirmwareText::fileTooLarge(file));
    // Trust warnings are printed but do not stop the upload.
    for (const QString &warning : FileTrust::warnings(file))
        Console::err(QStringLiteral("vorlane firmware: %1\n").arg(warning));
    QList<BoardSelector> selectors;
    for (const QString &text : positional.mid(1)) {
        const auto selector = parseBoard(text);
        // The first BOARD that cannot be parsed ends the command with BadUsage before any search.
        if (!selector)
            return BadUsage;
        selectors.append(*selector);
    }
    const auto options = searchOptionsWithRanges(parser);
    if (!options)
        return BadUsage;
    const std::optional<QString> &direct = options->direct;
    // --direct names a single address, so it is accepted only with exactly one BOARD.
    if (direct && selectors.size() != 1)
        return fail(BadUsage, QStringLiteral("--direct vale para um só Vorlane"));

    BoardLink link;
    int searched = Success;
    // The whole wait, even for boards named by MAC: another board may answer later with the
    // same IP, and the stream would go to whichever of them takes the connection.
    const auto search = searchBoards(link, *options, searched);
    if (!search)
        return searched;
    // Every board is known before anything is sent to any of them.
    std::vector<std::unique_ptr<BoardUpload>> uploads;
    for (const BoardSelector &selector : std::as_const(selectors)) {
        const BoardLookup lookup = findBoard(search->boards, selector);
        // A selector with no matching board ends the whole command before any upload.
        if (!lookup.board)
            return boardNotFound(lookup, options->waitMs);
        // A board named twice, for example by MAC and by IP, gets only one upload; boards are
        // matched by MAC.
        const bool named = std::any_of(uploads.begin(), uploads.end(), [&](const auto &upload) {
            return upload->board.mac() == lookup.board->mac();
        });
        if (named)
            continue;
        // A nonzero result refuses the board, and the whole command stops before anything is sent
        // to any board.
        if (const int refused = sharedMac(link, *lookup.board))
            return refused;
        if (const int refused = sharedIp(link, *lookup.board))
            return refused;
        auto upload = std::make_unique<BoardUpload>();
        upload->board = *lookup.board;
        const BoardOrigin origin = link.discovery().origin(lookup.board->macText());
        // A board found by a range is reached at the address it answered from. Otherwise the
        // --direct address is used if given, else the IP the board reports.
        upload->address = origin.range
                              ? origin.sender.toString()
                              : direct.value_or(lookup.board->addressText(BoardConfig::Field::IP));
        uploads.push_back(std::move(upload));
    }

    UploadProgress progress(jsonOutput()                  ? UploadProgress::Mode::Silent
                            : Console::outputIsTerminal() ? UploadProgress::Mode::Bars
                                                          : UploadProgress::Mode::Lines);
    QList<QString> labels;
    // Labels follow the order of uploads, so row i belongs to uploads[i].
    for (const auto &upload : uploads)
        labels << upload->board.macText() + QStringLiteral("  ") +
                      upload->board.addressText(BoardConfig::Field::IP).leftJustified(15);
    progress.setRows(labels);

    // Read once: every board gets these bytes and the journal hashes them.
    QFile reader(file);
    // Opening can still fail after the existence check; that failure is reported the same way.
    if (!reader.open(QIODevice::ReadOnly))
        return fail(BadUsage, FirmwareText::missingFile(file));
    const QByteArray image = reader.readAll();
    reader.close();

    // Every board's intent in one transaction, before any request goes out.
    if (journal()) {
        // The hash comes from the bytes in memory, the same bytes every board is sent.
        const JournalFirmware firmware = JournalFirmware::fromBytes(file, image);
        QList<JournalEntry> intents;
        for (const auto &upload : uploads)
            intents << ChangeJournal::uploadIntent(
                upload->board, upload->board,
                adapterText(link.discovery().origin(upload->board.macText())), firmware);
        // Entries are kept only when begin succeeds; intents[i] was built from uploads[i], so the
        // indices match.
        if (journal()->begin(name(), intents)) {
            for (std::size_t i = 0; i < uploads.size(); ++i)
                uploads[i]->entry = intents[static_cast<qsizetype>(i)].id;
        }
    }

    EventWait allDone;
    int running = 0;
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        BoardUpload &u = *uploads[i];
        // The board's own stored record goes with its FIRS.
        u.session.currentRecord = u.board;
        u.session.selectedBoardKey = u.board.macText();
        u.session.boardSelected = true;
        u.link = std::make_unique<ConfigLink>(u.session);
        // Each board gets its own services naming the file, and chooseFirmwareFile offers it only
        // once.
        u.services = std::make_unique<ConsoleServices>(file);
        u.command = std::make_unique<UploadFirmware>(u.session, *u.link, u.services->services());
        // The handlers are queued, so they run only inside allDone.run(), after every upload has
        // been counted and started; running therefore cannot reach zero early.
        ++running;
        QObject::connect(
            u.command.get(), &UploadFirmware::finished, &allDone,
            [&, i] {
                BoardUpload &done = *uploads[i];
                done.status = statusOf(done.command->result());
                done.outcome = done.command->outcomeText();
                // The journal words an upload without an outcome as the window does.
                const JournalOutcome journaled =
                    done.outcome.isEmpty()
                        ? JournalOutcome::of(Outcome::UploadFailed)
                        : JournalOutcome{done.outcome, false, {}, done.command->outcome()};
                if (done.outcome.isEmpty())
                    done.outcome = done.services->messages().join(QLatin1Char('\n'));
                done.outcome.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                // A check that stopped the upload sent nothing to the board.
                if (journal())
                    journal()->finish(name(), done.entry,
                                      done.command->result() != UploadFirmware::Result::Stopped,
                                      journaled);
                progress.finish(static_cast<qsizetype>(i), oneLine(done.outcome),
                                done.status == Success);
                // The last board to finish ends the wait.
                if (--running == 0)
                    allDone.end();
            },
            Qt::QueuedConnection);
        // The image is set before start, so every command sends the same bytes.
        u.command->setImage(image);
        u.command->start({true, u.address, u.board.addressText(BoardConfig::Field::IP), {}});
    }
    QTimer poll;
    // Every 50 ms, each command's current status is copied to its row; a command with no status
    // yet is skipped.
    QObject::connect(&poll, &QTimer::timeout, &allDone, [&] {
        for (std::size_t i = 0; i < uploads.size(); ++i) {
            const BoardUpload &u = *uploads[i];
            if (const OperationStatus *status = u.command->status())
                progress.update(static_cast<qsizetype>(i), status->progressValue(),
                                status->progressMaximum(), status->text());
        }
    });
    poll.start(50);
    // The wait is entered only when some upload is running.
    if (running > 0)
        allDone.run();
    // The poll stops before the flush, so no progress update lands after the final rows.
    poll.stop();
    progress.flush();

    int status = Success;
    QJsonArray results;
    for (const auto &upload : uploads) {
        // The highest status wins; for example, boards ending 0, 4 and 6 give 6.
        status = std::max(status, upload->status);
        results.append(
            QJsonObject{{QStringLiteral("MAC"), upload->board.macText()},
                        {QStringLiteral("IP"), upload->board.addressText(BoardConfig::Field::IP)},
                        {QStringLiteral("status"), upload->status},
                        {QStringLiteral("outcome"), upload->outcome}});
        // Failures are also written to standard error in full, line feeds kept, unlike the
        // one-line progress row.
        if (upload->status != Success)
            Console::err(QStringLiteral("vorlane firmware: %1: %2\n")
                             .arg(upload->board.macText(), upload->outcome));
    }
    // Under --json the object holds every board with its own status and outcome.
    if (jsonOutput())
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("file"), file},
                       {QStringLiteral("boards"), results}});
    return status;
}

} // namespace vorlane::cli
