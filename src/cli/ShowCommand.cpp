/*
 * Shows one located board's record. With --json it is one object built by
 * ConfigFile::recordObject. Otherwise it prints one line per record field, the name padded to 15
 * characters and then the display text. Secret fields are left out unless --with-secrets is given.
 * Fields for a feature the board's firmware lacks are marked with its version.
 */
#include "ShowCommand.h"

#include "Console.h"
#include "config/ConfigFile.h"

namespace vorlane::cli {

void ShowCommand::addOptions(QCommandLineParser &parser)
{
    CommandOptions::addBoardArgument(parser);
    CommandOptions::addSearchOptions(parser);
    parser.addOption(CommandOptions::json());
    parser.addOption(CommandOptions::withSecrets());
}

QString ShowCommand::description() const
{
    return QStringLiteral(
        "Procura o Vorlane e mostra cada campo da configuração que ele informou, pelo nome,\n"
        "como o editor o mostra (e o valor bruto onde o editor não mostra nenhum). As senhas\n"
        "PPPoEPass e TCPPass só aparecem com --with-secrets.");
}

int ShowCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(BadUsage, QStringLiteral("indique um BOARD (veja vorlane show --help)"));

    BoardLink link;
    int status = Success;
    // locateBoard reads BOARD and the search options from the parser and sets status when it finds
    // nothing.
    const auto board = locateBoard(link, positional.constFirst(), parser, status);
    if (!board)
        return status;

    const bool secrets = parser.isSet(CommandOptions::withSecrets());
    if (jsonOutput()) {
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), Success},
                       {QStringLiteral("record"), ConfigFile::recordObject(*board, secrets)}});
        return Success;
    }
    QString text;
    for (const RecordField &field : recordFields()) {
        if (field.secret && !secrets)
            continue;
        QString value = Console::boardText(fieldDisplayText(*board, field));
        // The serial configuration code fields depend on hasSerialConfigCode, and the TCP password
        // fields depend on hasTcpPassword. Every other field is never marked.
        const bool missingFeature = (field.offset == BoardConfig::Field::SCfgEnable ||
                                     field.offset == BoardConfig::Field::SCfgCode)
                                        ? !board->hasSerialConfigCode()
                                    : (field.offset == BoardConfig::Field::TCPPassEnable ||
                                       field.offset == BoardConfig::Field::TCPPass)
                                        ? !board->hasTcpPassword()
                                        : false;
        if (missingFeature)
            value += QStringLiteral(" (recurso ausente na versão %1)").arg(board->versionText());
        const QString name = QString::fromLatin1(field.name);
        // An empty value prints the name alone, without padding.
        text += (value.isEmpty() ? name : name.leftJustified(15) + value) + QLatin1Char('\n');
    }
    Console::out(text);
    return Success;
}

} // namespace vorlane::cli
