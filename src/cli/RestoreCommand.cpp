/*
 * Puts back on a board the record that a journal entry saved from before its change. run checks
 * every argument first, reads the passwords from standard input last, and then opens the journal.
 * The entry is picked before the search when BOARD is a MAC or --entry is given; otherwise it is
 * picked after the board is found, by the MAC the board reports. An entry picked early must belong
 * to the board that was found. The saved record then passes through prepareWrite and the
 * address-taken check, and ends either in a dry-run list of changes or in writeRecord journaled as
 * a Restore.
 */
#include "RestoreCommand.h"

#include "Console.h"
#include "config/RecordChanges.h"
#include "config/RecordFields.h"
#include "journal/JournalAccess.h"
#include "journal/JournalRecorder.h"

#include <QJsonArray>

namespace vorlane::cli {
namespace {

// A new option is built on each call. isSet and value match options by name, so the separate
// instances still agree.
QCommandLineOption entryOption()
{
    return QCommandLineOption(QStringLiteral("entry"),
                              QStringLiteral("A entrada do diário (o id que vorlane history "
                                             "mostra); sem ela, a última entrada concluída que "
                                             "mudou o Vorlane."),
                              QStringLiteral("ID"));
}

// A password that the entry's record needs and the board no longer has: the journal keeps
// none, so the user gives it.
QString missingSecretHint(const QString &field, const QStringList &given)
{
    const RecordField *secret = matchRecordField(field);
    // The hint is added only for a password field the user did not already name with --secret.
    // Otherwise the result is empty and the error message stands alone.
    if (!secret || !secret->secret || given.contains(field))
        return {};
    return QStringLiteral(" O diário não guarda senhas: dê a senha a restaurar com --secret %1 "
                          "(lida da entrada padrão).")
        .arg(field);
}

} // namespace

void RestoreCommand::addOptions(QCommandLineParser &parser)
{
    CommandOptions::addBoardArgument(parser);
    parser.addOption(entryOption());
    parser.addOption(CommandOptions::dryRun());
    parser.addOption(CommandOptions::allowDuplicateIp());
    parser.addOption(CommandOptions::secret());
    CommandOptions::addSearchOptions(parser);
    CommandOptions::addRangeOptions(parser);
    parser.addOption(CommandOptions::json());
}

QString RestoreCommand::description() const
{
    return QStringLiteral(
               "Grava de volta no Vorlane a configuração que ele informava antes da entrada do\n"
               "diário (por padrão, a última entrada concluída que o mudou), como write --from\n"
               "--identity file gravaria: o IP também, as senhas atuais do Vorlane. Só tem "
               "sucesso\n"
               "com a confirmação SETC e uma procura em que o Vorlane informa o que recebeu\n"
               "(Connect e, com DHCP ou PPPoE, o endereço à parte). A restauração entra no "
               "diário.\n"
               "Uma entrada de firmware não se restaura (status 2). Sai com 8 quando o diário não\n"
               "pode ser lido; com --dry-run, só mostra os campos que mudariam. Um MAC que mais\n"
               "de um Vorlane informa é recusado com 3 antes do SETT (a procura espera o --wait\n"
               "inteiro).\n"
               "O diário não guarda senhas: para voltar a uma senha que o Vorlane já não tem (uma\n"
               "senha TCP desligada depois), --secret TCPPass ou --secret PPPoEPass a lê da "
               "entrada\n"
               "padrão, como em write.\n\n") +
           CommandOptions::rangeChangeText();
}

int RestoreCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    // Exactly one BOARD is required.
    if (positional.size() != 1)
        return fail(BadUsage, QStringLiteral("indique um BOARD (veja vorlane restore --help)"));
    const auto selector = parseBoard(positional.constFirst());
    if (!selector)
        return BadUsage;
    std::optional<QUuid> entryId;
    if (parser.isSet(entryOption())) {
        const QUuid id = QUuid::fromString(parser.value(entryOption()));
        // Text that QUuid cannot parse gives the null UUID, so both malformed text and the nil id
        // are refused.
        if (id.isNull())
            return fail(BadUsage, QStringLiteral("--entry: não é o id de uma entrada: \"%1\"")
                                      .arg(parser.value(entryOption())));
        entryId = id;
    }
    const QStringList secrets = parser.values(CommandOptions::secret());
    QStringList named;
    // named receives the field names given to --secret, which the missing-password hint checks
    // later.
    if (!checkSecretNames(secrets, named))
        return BadUsage;
    const auto options = searchOptionsWithRanges(parser);
    if (!options)
        return BadUsage;
    // The passwords last, once the rest of the command line is known to be good.
    const auto secretSettings = readSecrets(secrets);
    if (!secretSettings)
        return BadUsage;
    const JournalAccess access = JournalAccess::open(journalLocation());
    // A journal that cannot be opened ends the command before any search or board traffic.
    if (!access.usable)
        return fail(JournalUnusable, access.problem);

    // The entry is found before the search where the command line names it.
    const auto entriesFor = [&](const JournalQuery &query) -> std::optional<QList<JournalEntry>> {
        // When the journal is usable but absent, the lookup yields no entries rather than a
        // failure, so pick then reports that no entry was found.
        if (!access.journal)
            return QList<JournalEntry>();
        return access.journal->entries(query);
    };
    std::optional<JournalEntry> entry;
    // pick stores the chosen entry in entry and returns Success (zero), or else a failure status.
    // Callers treat any nonzero value as the exit code. An empty mac queries by id alone.
    const auto pick = [&](const QString &mac) -> int {
        JournalQuery query;
        query.boardMac = mac;
        query.id = entryId;
        const auto found = entriesFor(query);
        if (!found)
            return fail(JournalUnusable, journalProblem(*access.journal));
        if (entryId && found->isEmpty())
            return fail(
                BadUsage,
                QStringLiteral("o diário não tem a entrada %1%2")
                    .arg(entryId->toString(QUuid::WithoutBraces),
                         mac.isEmpty() ? QString() : QStringLiteral(" para o Vorlane ") + mac));
        // With an id, the first match is used. Otherwise latestChange chooses from the board's
        // entries and may return none.
        entry = entryId ? std::optional<JournalEntry>(found->constFirst()) : latestChange(*found);
        if (!entry)
            return fail(BadUsage, QStringLiteral("o diário não tem alteração concluída do Vorlane "
                                                 "%1 para desfazer")
                                      .arg(mac));
        if (entry->operation == JournalEntry::Firmware)
            return fail(BadUsage, QStringLiteral("a entrada %1 é um envio de firmware, que não "
                                                 "se restaura")
                                      .arg(entry->id.toString(QUuid::WithoutBraces)));
        return Success;
    };
    // For example, BOARD given as an IP without --entry puts off the pick until the board is
    // found, and then the board's reported MAC is used.
    if (selector->isMac() || entryId) {
        if (const int status = pick(selector->isMac() ? selector->text() : QString()))
            return status;
    }

    // Without --allow-duplicate-ip, found collects the search's boards for refuseTakenAddress.
    // With the flag, found stays empty.
    const bool checkIp = !parser.isSet(CommandOptions::allowDuplicateIp());
    BoardLink link;
    int status = Success;
    QList<BoardConfig> found;
    const auto board =
        locateBoardToChange(link, *selector, *options, status, checkIp ? &found : nullptr);
    if (!board)
        return status;
    if (!entry) {
        if (const int picked = pick(board->macText()))
            return picked;
    } else if (entry->boardMac != board->macText()) {
        return fail(BadUsage, QStringLiteral("a entrada %1 é do Vorlane %2, não do %3")
                                  .arg(entry->id.toString(QUuid::WithoutBraces), entry->boardMac,
                                       board->macText()));
    }
    const auto file = entry->fileBefore();
    // An entry with no usable before-record cannot be restored.
    if (!file)
        return fail(BadUsage, QStringLiteral("a entrada %1 não guarda uma configuração válida")
                                  .arg(entry->id.toString(QUuid::WithoutBraces)));
    const WritePreparation preparation = prepareWrite(*board, &*file, true, *secretSettings);
    // When preparation fails on a password field, the message gets the --secret hint, unless that
    // field was already named.
    if (!preparation.record)
        return fail(BadUsage, preparation.error.message() +
                                  missingSecretHint(preparation.error.field, named));
    // A nonzero result from the address check is the exit status, and nothing is written.
    if (const int refused = refuseTakenAddress(*preparation.record, *board, found))
        return refused;

    const QString entryText = entry->id.toString(QUuid::WithoutBraces);
    if (parser.isSet(CommandOptions::dryRun())) {
        // A dry run only compares the live record with the prepared one, and nothing is sent to
        // the board.
        const QList<FieldChange> changes = recordChanges(*board, *preparation.record);
        if (jsonOutput()) {
            QJsonArray array;
            for (const FieldChange &change : changes)
                array.append(change.toJson());
            Console::json({{QStringLiteral("command"), name()},
                           {QStringLiteral("status"), Success},
                           {QStringLiteral("MAC"), board->macText()},
                           {QStringLiteral("entry"), entryText},
                           {QStringLiteral("dryRun"), true},
                           {QStringLiteral("changes"), array}});
            return Success;
        }
        QString text = QStringLiteral("%1: entrada %2\n").arg(board->macText(), entryText);
        for (const FieldChange &change : changes)
            text += QStringLiteral("    ") + Console::boardText(change.text()) + QLatin1Char('\n');
        // When nothing would change, the Unchanged outcome text is printed in place of an empty
        // list.
        if (changes.isEmpty())
            text += QStringLiteral("    ") + Outcomes::text(Outcome::Unchanged) + QLatin1Char('\n');
        Console::out(text);
        return Success;
    }

    // Success once the board reports what it was sent.
    return writeRecord(link, {*board, preparation, *options, JournalEntry::Restore, true},
                       {{QStringLiteral("entry"), entryText}});
}

} // namespace vorlane::cli
