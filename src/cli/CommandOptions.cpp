/*
 * Builds the options that several commands share, each as a new QCommandLineOption returned by its
 * own function, so every command's parser gets an option with the same name, help text and value
 * name. The add helpers register fixed groups of them in a fixed order. Commands read an option
 * back by building it again, as in parser.isSet(CommandOptions::dryRun()), which matches by name.
 * An option built with a third argument takes a value; one built without it is a flag.
 */
#include "CommandOptions.h"

namespace vorlane::cli::CommandOptions {

// BOARD is positional, so a command reads it from positionalArguments() rather than by option
// name.
void addBoardArgument(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("BOARD"),
                                 QStringLiteral("O MAC do Vorlane, ou o IP que ele informa."));
}

// QCommandLineParser lists options in --help in the order they are added, so --direct always comes
// before --wait.
void addSearchOptions(QCommandLineParser &parser)
{
    parser.addOption(direct());
    parser.addOption(wait());
}

QCommandLineOption direct()
{
    // The value name "IP" makes this option take a value; Command::directAddress accepts only a
    // dotted IPv4 address and refuses anything else with BadUsage.
    return QCommandLineOption(
        QStringLiteral("direct"),
        QStringLiteral("Pergunta só ao Vorlane neste endereço, pela porta TCP 1461, em vez "
                       "de procurar por broadcast."),
        QStringLiteral("IP"));
}

QCommandLineOption wait()
{
    // The default of 1000 named in this help text repeats the one that Command::waitMs falls back
    // to, so the two must change together.
    return QCommandLineOption(QStringLiteral("wait"),
                              QStringLiteral("Quanto esperar pelas respostas da procura, em "
                                             "milissegundos (padrão: 1000; mais para um Vorlane "
                                             "que responde devagar)."),
                              QStringLiteral("MS"));
}

QCommandLineOption json()
{
    return QCommandLineOption(QStringLiteral("json"),
                              QStringLiteral("Escreve o resultado como um objeto JSON "
                                             "(docs/cli.md)."));
}

QCommandLineOption withSecrets()
{
    return QCommandLineOption(QStringLiteral("with-secrets"),
                              QStringLiteral("Inclui as senhas PPPoEPass e TCPPass."));
}

QCommandLineOption secret()
{
    // Repeatable: parser.values() returns every occurrence in the order given, and readSecrets
    // reads one standard-input line for each of them in that same order.
    return QCommandLineOption(QStringLiteral("secret"),
                              QStringLiteral("Uma senha (TCPPass ou PPPoEPass) lida da entrada "
                                             "padrão, uma linha por --secret, na ordem dada; sem "
                                             "eco num terminal (repetível)."),
                              QStringLiteral("FIELD"));
}

QCommandLineOption ipFrom()
{
    // Command::ipFrom parses the value and accepts only a dotted IPv4 address.
    return QCommandLineOption(QStringLiteral("ip-from"),
                              QStringLiteral("Numera as linhas sem IP, na ordem do plano, a partir "
                                             "deste endereço (pula os deste computador, os de "
                                             "outros Vorlanes e os de outras linhas, e os "
                                             "endereços de rede e de broadcast)."),
                              QStringLiteral("A.B.C.D"));
}

QCommandLineOption allowDuplicateIp()
{
    return QCommandLineOption(QStringLiteral("allow-duplicate-ip"),
                              QStringLiteral("Grava também um IP repetido: um que outro Vorlane "
                                             "encontrado já informa ou, num plano, o de outra "
                                             "linha ou deste computador."));
}

QCommandLineOption dryRun()
{
    return QCommandLineOption(QStringLiteral("dry-run"),
                              QStringLiteral("Só procura e mostra o que mudaria; nada é "
                                             "gravado."));
}

// Only --range and --site start a sweep; the other three options only adjust it, as their help
// texts say.
void addRangeOptions(QCommandLineParser &parser)
{
    parser.addOption(range());
    parser.addOption(site());
    parser.addOption(broadcast());
    parser.addOption(connections());
    parser.addOption(connectTimeout());
}

QCommandLineOption range()
{
    // The help text states both range forms and the /16 limit; those checks are made where the
    // ranges are parsed, not here.
    return QCommandLineOption(
        QStringLiteral("range"),
        QStringLiteral("Pergunta a cada endereço desta faixa, pela porta TCP 1461: "
                       "192.168.5.0/24 ou 192.168.5.1-192.168.5.80, no máximo uma /16 "
                       "(repetível). Sem --broadcast, não procura por broadcast."),
        QStringLiteral("FAIXA"));
}

QCommandLineOption site()
{
    return QCommandLineOption(
        QStringLiteral("site"),
        QStringLiteral("As faixas do site salvo com vorlane site add, como --range "
                       "(repetível)."),
        QStringLiteral("NOME"));
}

QCommandLineOption broadcast()
{
    return QCommandLineOption(
        QStringLiteral("broadcast"),
        QStringLiteral("Com --range ou --site: procura também por broadcast."));
}

QCommandLineOption connections()
{
    // The limits in this help text (default 256, allowed 1 to 1000) are enforced by the code that
    // parses --connections.
    return QCommandLineOption(
        QStringLiteral("connections"),
        QStringLiteral("Com --range ou --site: quantos endereços são perguntados ao mesmo "
                       "tempo (padrão: 256; de 1 a 1000)."),
        QStringLiteral("N"));
}

QCommandLineOption connectTimeout()
{
    return QCommandLineOption(
        QStringLiteral("connect-timeout"),
        QStringLiteral("Com --range ou --site: quanto esperar que um endereço aceite a "
                       "ligação, em milissegundos (padrão: 1000)."),
        QStringLiteral("MS"));
}

QString rangeChangeText()
{
    // This paragraph is appended to the --help description of commands that change boards. The
    // explicit \n characters keep each line short, and the exit status 3 it mentions is the one
    // sharedIp refuses with.
    return QStringLiteral(
        "Com --range ou --site, procura nas faixas (as opções de search); a um Vorlane\n"
        "encontrado numa faixa, SETT e FIRS vão pela ligação direta (porta TCP 1461) ao\n"
        "endereço em que ele respondeu, e a verificação é um FIND pela mesma ligação; nada\n"
        "é enviado por broadcast para ele. Um Vorlane assim cujo IP outro Vorlane também\n"
        "informa é recusado com 3 antes de qualquer envio.");
}

} // namespace vorlane::cli::CommandOptions
