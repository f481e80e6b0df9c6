#include "WriteCommand.h"

#include "Console.h"
#include "ConsoleServices.h"
#include "config/SettingAssignment.h"
#include "config/WritePreparation.h"
#include "editor/SettingsSource.h"
#include "editor/WriteSettings.h"

#include <QEventLoop>

namespace vorlane::cli {
namespace {

// The controls as the preparation left them, and where the request goes.
class PreparedSettings : public SettingsSource
{
public:
    PreparedSettings(FormValues values, const std::optional<QString> &direct)
        : m_values(std::move(values))
        , m_route{direct.has_value(), direct.value_or(QString())}
    {}
    FormValues values() const override { return m_values; }
    RequestRoute route() const override { return m_route; }

private:
    FormValues m_values;
    RequestRoute m_route;
};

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
                              QStringLiteral("Um campo, como no editor: IP=192.168.0.7, "
                                             "Speed=9600, Parity=Par, DNSEnable=1 (repetível)."),
                              QStringLiteral("FIELD=VALUE"));
}

QCommandLineOption secretOption()
{
    return QCommandLineOption(QStringLiteral("secret"),
                              QStringLiteral("Uma senha (TCPPass ou PPPoEPass) lida da entrada "
                                             "padrão, uma linha por --secret, na ordem dada; sem "
                                             "eco num terminal (repetível)."),
                              QStringLiteral("FIELD"));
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
    addBoardArgument(parser);
    parser.addOption(fromOption());
    parser.addOption(setOption());
    parser.addOption(secretOption());
    parser.addOption(identityOption());
    addSearchOptions(parser);
    parser.addOption(jsonOption());
}

QString WriteCommand::description() const
{
    return QStringLiteral(
        "Procura o Vorlane, põe a configuração dele (com o arquivo por cima, como modelo) nos\n"
        "campos do editor, aplica cada --set como se fosse digitado, e lê e confere os campos\n"
        "como \"Gravar\" faz, na mesma ordem e com as mesmas mensagens. Envia SETT por\n"
        "broadcast (ou pela ligação direta com --direct) e só tem sucesso com a confirmação\n"
        "SETC desse Vorlane. O Vorlane guarda o seu MAC, a sua versão e, sem --identity file,\n"
        "o seu IP; Connect vai como 0; as senhas que o arquivo não tem ficam as do Vorlane.\n"
        "Com --secret, cada senha vem de uma linha da entrada padrão, fora da lista de\n"
        "processos e do histórico do shell; nenhuma mensagem mostra uma senha.\n"
        "Sai com 2 num valor ou arquivo inválido (nada é enviado) e 5 sem confirmação.");
}

int WriteCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(BadUsage, QStringLiteral("indique um BOARD (veja vorlane write --help)"));
    const auto selector = parseBoard(positional.constFirst());
    if (!selector)
        return BadUsage;
    QStringList settings = parser.values(setOption());
    const QStringList secrets = parser.values(secretOption());
    if (!parser.isSet(fromOption()) && settings.isEmpty() && secrets.isEmpty())
        return fail(BadUsage, QStringLiteral("indique --from FILE, --set FIELD=VALUE ou "
                                             "--secret FIELD"));
    const QString identity = parser.value(identityOption());
    if (parser.isSet(identityOption()) && identity != QLatin1String("keep") &&
        identity != QLatin1String("file"))
        return fail(BadUsage,
                    QStringLiteral("--identity: esperado keep ou file: \"%1\"").arg(identity));
    if (identity == QLatin1String("file") && !parser.isSet(fromOption()))
        return fail(BadUsage, QStringLiteral("--identity file precisa de --from FILE"));
    // Names are checked before anything goes out; values need the board's record.
    QStringList named;
    for (const QString &setting : settings) {
        const QString field = settingFieldName(setting);
        if (!setting.contains(QLatin1Char('=')) || field.isEmpty())
            return fail(BadUsage, QStringLiteral("--set: esperado CAMPO=VALOR: \"%1\"")
                                      .arg(shownSettingText(setting)));
        if (!findRecordField(field))
            return fail(BadUsage,
                        FieldError{shownSettingText(field), QStringLiteral("campo desconhecido")}
                            .message());
        named << field;
    }
    for (const QString &secret : secrets) {
        const RecordField *field = findRecordField(secret);
        if (!field || !field->secret)
            return fail(BadUsage, QStringLiteral("--secret: esperado TCPPass ou PPPoEPass: \"%1\"")
                                      .arg(shownSettingText(secret)));
        if (named.contains(secret))
            return fail(BadUsage,
                        FieldError{secret, QStringLiteral("dado mais de uma vez")}.message());
        named << secret;
    }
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
    for (const QString &secret : secrets) {
        const auto value = Console::readSecretLine(QStringLiteral("Senha %1: ").arg(secret));
        if (!value)
            return fail(BadUsage, FieldError{secret, QStringLiteral("a entrada padrão terminou "
                                                                    "antes desta senha")}
                                      .message());
        settings << secret + QLatin1Char('=') + *value;
    }
    const auto options = searchOptions(parser);
    if (!options)
        return BadUsage;

    BoardLink link;
    int status = Success;
    const auto board = locateBoard(link, *selector, *options, status);
    if (!board)
        return status;

    const WritePreparation preparation =
        prepareWrite(*board, file ? &*file : nullptr, identity == QLatin1String("file"), settings);
    if (!preparation.record)
        return fail(BadUsage, preparation.error.message());

    // The window's write command runs on what the controls would hold, with the board taken
    // as its row's click takes it: a broadcast then leaves through the adapter it answered on.
    SessionState &session = link.session();
    link.discovery().TakeBoard(board->macText());
    session.currentRecord = preparation.current;
    PreparedSettings source(preparation.values, options->direct);
    ConsoleServices services;
    WriteSettings command(session, source, link.link(), services);
    QEventLoop loop;
    QObject::connect(&command, &WriteSettings::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    command.start();
    if (!command.isFinished())
        loop.exec();
    if (command.result() == WriteSettings::Result::NotSent)
        return fail(TransferFailed, QString::fromUtf16(WriteGeneralMessage));
    if (command.result() == WriteSettings::Result::Stopped)
        return fail(BadUsage, services.messages().join(QLatin1Char(' ')));
    const bool confirmed = command.result() == WriteSettings::Result::Confirmed;
    const int result = confirmed ? Success : NoConfirmation;
    const QString text = command.outcomeText();
    if (jsonOutput())
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), result},
                       {QStringLiteral("MAC"), board->macText()},
                       {QStringLiteral("outcome"), text}});
    if (confirmed) {
        if (!jsonOutput())
            Console::out(board->macText() + QStringLiteral(": ") + text + QLatin1Char('\n'));
    } else {
        Console::err(QStringLiteral("vorlane write: %1: %2\n").arg(board->macText(), text));
    }
    return result;
}

} // namespace vorlane::cli
