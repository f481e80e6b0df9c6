/*
 * Implements the export command. It takes BOARD and FILE, searches for that board, and writes the
 * configuration it reported to FILE through ConfigFile::save. Passwords are included only when
 * --with-secrets is given. The result is printed either as one JSON object or as one line of text.
 */
#include "ExportCommand.h"

#include "Console.h"
#include "config/ConfigFile.h"

namespace vorlane::cli {

void ExportCommand::addOptions(QCommandLineParser &parser)
{
    // The order of these calls sets the positional order shown in help: BOARD first, then FILE.
    CommandOptions::addBoardArgument(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("O arquivo de configuração a criar."));
    CommandOptions::addSearchOptions(parser);
    parser.addOption(CommandOptions::withSecrets());
    parser.addOption(CommandOptions::json());
}

QString ExportCommand::description() const
{
    return QStringLiteral(
        "Procura o Vorlane e salva a configuração que ele informou em FILE, no formato JSON\n"
        "de docs/config-format.md. O arquivo é criado legível só pelo dono (0600). As senhas\n"
        "PPPoEPass e TCPPass só entram com --with-secrets.");
}

int ExportCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    // Exactly two positional arguments are needed; one or three give BadUsage.
    if (positional.size() != 2)
        return fail(BadUsage, QStringLiteral("indique BOARD e FILE (veja vorlane export --help)"));

    BoardLink link;
    int status = Success;
    // On failure, locateBoard leaves the exit status in status, and it is returned unchanged.
    const auto board = locateBoard(link, positional[0], parser, status);
    if (!board)
        return status;

    const QString &path = positional[1];
    const bool secrets = parser.isSet(CommandOptions::withSecrets());
    QString error;
    // Any save failure is reported as BadUsage, naming the path and the error text.
    if (!ConfigFile::save(path, *board, secrets, &error))
        return fail(BadUsage, QStringLiteral("não foi possível gravar %1: %2").arg(path, error));
    if (jsonOutput())
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), Success},
                       {QStringLiteral("MAC"), board->macText()},
                       {QStringLiteral("file"), path},
                       {QStringLiteral("secrets"), secrets}});
    else
        Console::out(QStringLiteral("Configuração de %1 salva em %2%3\n")
                         .arg(board->macText(), path,
                              secrets ? QStringLiteral(" (com as senhas)") : QString()));
    // Reaching this point means the file was written, so the result is always Success.
    return Success;
}

} // namespace vorlane::cli
