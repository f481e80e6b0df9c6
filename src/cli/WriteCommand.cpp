/*
 * Implements the write subcommand. It checks the command line before anything is sent, reading
 * passwords from standard input only once the rest is valid. It then locates the board and
 * prepares the record from the board's current settings, with the file and each --set applied over
 * them. An IP that another board reports is refused, and the record then goes to writeRecord. Each
 * check returns early with its own exit status, so nothing is written when one fails.
 */
#include "WriteCommand.h"

#include "Console.h"
#include "config/SettingAssignment.h"
#include "config/WritePreparation.h"
#include "journal/JournalEntry.h"

#include <algorithm>

namespace vorlane::cli {
namespace {

// Option builders are called in both addOptions and run; the parser matches options by name, so
// each call may build a new object.
QCommandLineOption fromOption()
{
    return QCommandLineOption(QStringLiteral("from"),
                              QStringLiteral("O arquivo de configuração a gravar (um modelo: o "
                                             "Vorlane guarda MAC, versão e IP)."),
                              QStringLiteral("FILE"));
}

QCommandLineOption setOption()
{
    return QCommandLineOption(QStringLiteral("set"),
                              QStringLiteral("Um campo, como no editor, num só argumento: "
                                             "IP=192.168.0.7, Speed=9600, Parity=Par, "
                                             "DNSEnable=1 (repetível; nomes e entradas sem "
                                             "distinção de maiúsculas e acentos)."),
                              QStringLiteral("FIELD=VALUE"));
}

QCommandLineOption identityOption()
{
    return QCommandLineOption(QStringLiteral("identity"),
                              QStringLiteral("keep (padrão): o Vorlane guarda o seu IP; file: "
                                             "o IP vem do arquivo."),
                              QStringLiteral("keep|file"));
}

} // namespace

void WriteCommand::addOptions(QCommandLineParser &parser)
{
    CommandOptions::addBoardArgument(parser);
    parser.addOption(fromOption());
    parser.addOption(setOption());
    parser.addOption(CommandOptions::secret());
    parser.addOption(identityOption());
    parser.addOption(CommandOptions::allowDuplicateIp());
    CommandOptions::addSearchOptions(parser);
    CommandOptions::addRangeOptions(parser);
    parser.addOption(CommandOptions::json());
}

QString WriteCommand::description() const
{
    return QStringLiteral(
               "Procura o Vorlane, põe a configuração dele (com o arquivo por cima, como modelo) "
               "nos\n"
               "campos do editor, aplica cada --set como se fosse digitado, e lê e confere os "
               "campos\n"
               "como \"Gravar\" faz, na mesma ordem e com as mesmas mensagens. Envia SETT por\n"
               "broadcast (ou pela ligação direta com --direct) e só tem sucesso com a "
               "confirmação\n"
               "SETC desse Vorlane. O Vorlane guarda o seu MAC, a sua versão e, sem --identity "
               "file,\n"
               "o seu IP; Connect vai como 0; as senhas que o arquivo não tem ficam as do "
               "Vorlane.\n"
               "Um IP novo que outro Vorlane encontrado já informa é recusado, salvo com\n"
               "--allow-duplicate-ip; para conhecer todos, a procura espera então o --wait "
               "inteiro.\n"
               "Com --secret, cada senha vem de uma linha da entrada padrão, fora da lista de\n"
               "processos e do histórico do shell; nenhuma mensagem mostra uma senha.\n"
               "Sai com 2 num valor ou arquivo inválido (nada é enviado) e 5 sem confirmação.\n"
               "Um MAC que mais de um Vorlane informa é recusado com 3 antes do SETT, que todos\n"
               "eles tomariam; para o saber, a procura espera sempre o --wait inteiro.\n\n") +
           CommandOptions::rangeChangeText();
}

int WriteCommand::run(const QCommandLineParser &parser)
{
    QStringList settings = parser.values(setOption());
    // Names are checked before anything goes out; values need the board's record. A blank
    // instead of "=" leaves the value as an argument of its own: said before BOARD's count.
    for (const QString &setting : settings) {
        if (const auto error = settingNameError(setting))
            return fail(BadUsage, QStringLiteral("--set: ") + error->message());
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1 && !settings.isEmpty()) {
        // The extra argument may be a password that lost its "=": never quote it then.
        QString extra = QStringLiteral(": \"%1\"").arg(positional[1]);
        // When any --set names a secret field, the message names the last such field instead of
        // quoting the extra argument, which may be its password.
        for (const QString &setting : settings) {
            const RecordField *field = matchRecordField(settingFieldName(setting));
            if (field && field->secret)
                extra = QStringLiteral(" depois da senha \"%1\"").arg(QLatin1String(field->name));
        }
        return fail(BadUsage, QStringLiteral("argumento a mais%1 (--set toma CAMPO=VALOR num só "
                                             "argumento, como --set IP=192.168.0.7)")
                                  .arg(extra));
    }
    // Zero positionals, or two without --set, end here.
    if (positional.size() != 1)
        return fail(BadUsage, QStringLiteral("indique um BOARD (veja vorlane write --help)"));
    const auto selector = parseBoard(positional.constFirst());
    if (!selector)
        return BadUsage;
    const QStringList secrets = parser.values(CommandOptions::secret());
    // At least one source of values is needed; --identity or --allow-duplicate-ip alone change
    // nothing.
    if (!parser.isSet(fromOption()) && settings.isEmpty() && secrets.isEmpty())
        return fail(BadUsage, QStringLiteral("indique --from FILE, --set FIELD=VALUE ou "
                                             "--secret FIELD"));
    const QString identity = parser.value(identityOption());
    // An unset --identity gives an empty value, which then counts as keep.
    if (parser.isSet(identityOption()) && identity != QLatin1String("keep") &&
        identity != QLatin1String("file"))
        return fail(BadUsage,
                    QStringLiteral("--identity: esperado keep ou file: \"%1\"").arg(identity));
    if (identity == QLatin1String("file") && !parser.isSet(fromOption()))
        return fail(BadUsage, QStringLiteral("--identity file precisa de --from FILE"));
    // named holds only the field part of each FIELD=VALUE, for comparison with the --secret names.
    QStringList named;
    for (const QString &setting : settings)
        named << settingFieldName(setting);
    if (!checkSecretNames(secrets, named))
        return BadUsage;
    std::optional<ConfigFileContents> file;
    if (parser.isSet(fromOption())) {
        const QString path = parser.value(fromOption());
        const ConfigFileReading reading = ConfigFile::load(path);
        if (!reading.contents)
            return fail(BadUsage, path + QStringLiteral(": ") + reading.error.message());
        for (const QString &warning : reading.warnings)
            Console::err(QStringLiteral("vorlane write: %1\n").arg(warning));
        file = reading.contents;
    }
    // The passwords last, once the rest of the command line is known to be good.
    const auto secretSettings = readSecrets(secrets);
    if (!secretSettings)
        return BadUsage;
    // Passwords join the end of the list, so they are applied after every typed --set.
    settings << *secretSettings;
    const auto options = searchOptionsWithRanges(parser);
    if (!options)
        return BadUsage;

    // A write that may give the board another IP looks at every board that answers, so
    // that it does not give the board an address that another one reports.
    const bool ipFromFile = identity == QLatin1String("file");
    // The check applies only when the IP may change: with --identity file, or a --set whose field
    // part is exactly IP. --allow-duplicate-ip turns it off.
    const bool checkIp =
        !parser.isSet(CommandOptions::allowDuplicateIp()) &&
        (ipFromFile || std::any_of(settings.begin(), settings.end(), [](const QString &setting) {
             return settingFieldName(setting) == QLatin1String("IP");
         }));
    BoardLink link;
    int status = Success;
    QList<BoardConfig> found;
    const auto board =
        locateBoardToChange(link, *selector, *options, status, checkIp ? &found : nullptr);
    if (!board)
        return status;

    const WritePreparation preparation =
        prepareWrite(*board, file ? &*file : nullptr, ipFromFile, settings);
    if (!preparation.record)
        return fail(BadUsage, preparation.error.message());
    // Any nonzero status from refuseTakenAddress is returned as it is.
    if (const int refused = refuseTakenAddress(*preparation.record, *board, found))
        return refused;
    // Success with the SETC, as "Gravar".
    return writeRecord(link, {*board, preparation, *options, JournalEntry::Write, false});
}

} // namespace vorlane::cli
