#include "RestoreCommand.h"

#include "CliJournal.h"
#include "Console.h"
#include "JournaledWrite.h"
#include "commission/CommissionOutcome.h"
#include "config/RecordChanges.h"
#include "config/RecordFields.h"
#include "journal/JournalAccess.h"
#include "journal/JournalRecorder.h"

#include <QJsonArray>

namespace vorlane::cli {
namespace {

QCommandLineOption entryOption()
{
    return QCommandLineOption(QStringLiteral("entry"),
                              QStringLiteral("A entrada do diário (o id que vorlane history "
                                             "mostra); sem ela, a última entrada concluída que "
                                             "mudou o Vorlane."),
                              QStringLiteral("ID"));
}

QCommandLineOption dryRunOption()
{
    return QCommandLineOption(QStringLiteral("dry-run"),
                              QStringLiteral("Só mostra o que mudaria; não grava."));
}

QCommandLineOption allowDuplicateIpOption()
{
    return QCommandLineOption(QStringLiteral("allow-duplicate-ip"),
                              QStringLiteral("Grava também um IP que outro Vorlane encontrado já "
                                             "informa."));
}

// A password that the entry's record needs and the board no longer has: the journal keeps
// none, so the user gives it.
QString missingSecretHint(const QString &field, const QStringList &given)
{
    const RecordField *secret = matchRecordField(field);
    if (!secret || !secret->secret || given.contains(field))
        return {};
    return QStringLiteral(" O diário não guarda senhas: dê a senha a restaurar com --secret %1 "
                          "(lida da entrada padrão).")
        .arg(field);
}

} // namespace

void RestoreCommand::addOptions(QCommandLineParser &parser)
{
    addBoardArgument(parser);
    parser.addOption(entryOption());
    parser.addOption(dryRunOption());
    parser.addOption(allowDuplicateIpOption());
    parser.addOption(secretOption());
    addSearchOptions(parser);
    parser.addOption(jsonOption());
}

QString RestoreCommand::description() const
{
    return QStringLiteral(
        "Grava de volta no Vorlane a configuração que ele informava antes da entrada do\n"
        "diário (por padrão, a última entrada concluída que o mudou), como write --from\n"
        "--identity file gravaria: o IP também, as senhas atuais do Vorlane. Só tem sucesso\n"
        "com a confirmação SETC e uma procura em que o Vorlane informa o que recebeu\n"
        "(Connect e, com DHCP ou PPPoE, o endereço à parte). A restauração entra no diário.\n"
        "Uma entrada de firmware não se restaura (status 2). Sai com 8 quando o diário não\n"
        "pode ser lido; com --dry-run, só mostra os campos que mudariam. Um MAC que mais\n"
        "de um Vorlane informa é recusado com 3 antes do SETT (a procura espera o --wait\n"
        "inteiro).\n"
        "O diário não guarda senhas: para voltar a uma senha que o Vorlane já não tem (uma\n"
        "senha TCP desligada depois), --secret TCPPass ou --secret PPPoEPass a lê da entrada\n"
        "padrão, como em write.");
}

int RestoreCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(BadUsage, QStringLiteral("indique um BOARD (veja vorlane restore --help)"));
    const auto selector = parseBoard(positional.constFirst());
    if (!selector)
        return BadUsage;
    std::optional<QUuid> entryId;
    if (parser.isSet(entryOption())) {
        const QUuid id = QUuid::fromString(parser.value(entryOption()));
        if (id.isNull())
            return fail(BadUsage, QStringLiteral("--entry: não é o id de uma entrada: \"%1\"")
                                      .arg(parser.value(entryOption())));
        entryId = id;
    }
    const QStringList secrets = parser.values(secretOption());
    QStringList named;
    if (!checkSecretNames(secrets, named))
        return BadUsage;
    const auto options = searchOptions(parser);
    if (!options)
        return BadUsage;
    // The passwords last, once the rest of the command line is known to be good.
    const auto secretSettings = readSecrets(secrets);
    if (!secretSettings)
        return BadUsage;
    const JournalAccess access = JournalAccess::open(journalLocation());
    if (!access.usable)
        return fail(JournalUnusable, access.problem);

    // The entry is found before the search where the command line names it.
    const auto entriesFor = [&](const JournalQuery &query) -> std::optional<QList<JournalEntry>> {
        if (!access.journal)
            return QList<JournalEntry>();
        return access.journal->entries(query);
    };
    std::optional<JournalEntry> entry;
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
    if (selector->isMac() || entryId) {
        if (const int status = pick(selector->isMac() ? selector->text() : QString()))
            return status;
    }

    const bool checkIp = !parser.isSet(allowDuplicateIpOption());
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
    if (!file)
        return fail(BadUsage, QStringLiteral("a entrada %1 não guarda uma configuração válida")
                                  .arg(entry->id.toString(QUuid::WithoutBraces)));
    const WritePreparation preparation = prepareWrite(*board, &*file, true, *secretSettings);
    if (!preparation.record)
        return fail(BadUsage, preparation.error.message() +
                                  missingSecretHint(preparation.error.field, named));
    if (const auto other = addressTakenBy(*preparation.record, *board, found))
        return fail(
            BadUsage,
            FieldError{QStringLiteral("IP"),
                       QStringLiteral("o Vorlane %1 já informa o endereço %2; nada foi "
                                      "enviado (--allow-duplicate-ip grava mesmo assim)")
                           .arg(*other, preparation.record->addressText(BoardConfig::Field::IP))}
                .message());

    const QString entryText = entry->id.toString(QUuid::WithoutBraces);
    if (parser.isSet(dryRunOption())) {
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
        if (changes.isEmpty())
            text += QStringLiteral("    ") + Outcomes::text(Outcome::Unchanged) + QLatin1Char('\n');
        Console::out(text);
        return Success;
    }

    const WriteRun run = runJournaledWrite(link, *board, preparation, options->direct, journal(),
                                           name(), JournalEntry::Restore);
    if (run.result == WriteSettings::Result::NotSent)
        return fail(TransferFailed, QString::fromUtf16(WriteGeneralMessage));
    if (run.result == WriteSettings::Result::Stopped)
        return fail(BadUsage, run.messages.join(QLatin1Char(' ')));
    QString outcome = run.outcome;
    std::optional<Outcome> code = run.code;
    bool verified = false;
    int result = NoConfirmation;
    if (run.result == WriteSettings::Result::Confirmed) {
        // The board must report what it was sent; over --direct, at the address it now has.
        const BoardConfig &sent = *preparation.record;
        const std::optional<QString> verifyAt =
            options->direct ? std::optional<QString>(sent.addressText(BoardConfig::Field::IP))
                            : std::nullopt;
        QStringList differing;
        bool answered = false;
        const BoardLink::Search search =
            link.search(verifyAt, options->waitMs, [&](const QList<BoardConfig> &boards) {
                for (const BoardConfig &record : boards) {
                    if (record.mac() == sent.mac()) {
                        answered = true;
                        differing = unverifiedFields(sent, record);
                        return differing.isEmpty();
                    }
                }
                return false;
            });
        Q_UNUSED(search);
        if (answered && differing.isEmpty()) {
            verified = true;
            result = Success;
        } else {
            const CommissionOutcome unverified =
                answered
                    ? CommissionOutcome::otherConfiguration(differing.join(QStringLiteral(", ")))
                    : CommissionOutcome::silentAfterWrite();
            outcome = unverified.text();
            code = unverified.result();
        }
    }
    if (run.entry)
        journal()->complete(name(), *run.entry, {outcome, verified, {}, code});
    if (jsonOutput())
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), result},
                       {QStringLiteral("MAC"), board->macText()},
                       {QStringLiteral("entry"), entryText},
                       {QStringLiteral("outcome"), outcome},
                       {QStringLiteral("verified"), verified}});
    if (result == Success) {
        if (!jsonOutput())
            Console::out(board->macText() + QStringLiteral(": ") + outcome + QLatin1Char('\n'));
    } else {
        Console::err(QStringLiteral("vorlane restore: %1: %2\n").arg(board->macText(), outcome));
    }
    return result;
}

} // namespace vorlane::cli
