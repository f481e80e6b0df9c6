/*
 * Handles site add and site list on a RangeSites file. add loads the file, adds a site or replaces
 * the ranges of an existing one, and saves, stopping at the first step that fails with that step's
 * error. list loads the file and prints name-aligned lines or a JSON array. Any other action, or
 * leftover words after list, is a usage error.
 */
#include "SiteCommand.h"

#include "Console.h"
#include "discovery/RangeSites.h"

#include <QJsonArray>

namespace vorlane::cli {

void SiteCommand::addOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("add|list"),
                                 QStringLiteral("Salva um site, ou lista os salvos."));
    parser.addOption(CommandOptions::json());
}

QString SiteCommand::description() const
{
    return QStringLiteral(
               "site add NOME FAIXA... salva as faixas (192.168.5.0/24 ou "
               "192.168.5.1-192.168.5.80,\n"
               "no máximo uma /16 cada) com este nome, ou troca as de um site já salvo;\n"
               "site list mostra os sites salvos. vorlane search --site NOME procura nas faixas\n"
               "do site. Os sites ficam em %1, um por linha: o nome e as faixas separados por\n"
               "espaços; o arquivo pode ser editado e copiado para outro computador.")
        .arg(RangeSites::defaultPath());
}

int SiteCommand::run(const QCommandLineParser &parser)
{
    QStringList words = parser.positionalArguments();
    // The first positional word is the action and the rest are its operands. With no words at all,
    // action is empty and falls through to the usage error.
    const QString action = words.isEmpty() ? QString() : words.takeFirst();
    RangeSites sites;
    if (action == QLatin1String("add")) {
        if (words.size() < 2)
            return fail(BadUsage, QStringLiteral("indique o nome e ao menos uma faixa "
                                                 "(veja vorlane site --help)"));
        const QString siteName = words.takeFirst();
        // The calls short-circuit, so the site is added only after a successful load. error() then
        // reports whichever step failed.
        if (!sites.load() || !sites.add({siteName, words}) || !sites.save())
            return fail(BadUsage, sites.error());
        // There is no return after the JSON, so the confirmation still goes to standard error,
        // while standard output holds only the JSON object.
        if (jsonOutput())
            Console::json({{QStringLiteral("command"), name()},
                           {QStringLiteral("status"), Success},
                           {QStringLiteral("file"), sites.path()}});
        Console::err(QStringLiteral("Site \"%1\" salvo em %2\n").arg(siteName, sites.path()));
        return Success;
    }
    // list takes no further words.
    if (action != QLatin1String("list") || !words.isEmpty())
        return fail(BadUsage, QStringLiteral("indique add ou list (veja vorlane site --help)"));
    if (!sites.load())
        return fail(BadUsage, sites.error());
    if (jsonOutput()) {
        QJsonArray list;
        for (const RangeSite &site : sites.sites())
            list.append(
                QJsonObject{{QStringLiteral("name"), site.name},
                            {QStringLiteral("ranges"), QJsonArray::fromStringList(site.ranges)}});
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), Success},
                       {QStringLiteral("sites"), list}});
        return Success;
    }
    // width is the longest name. For example, with the names "a" and "plant", width is 5 and "a"
    // is padded to 7 characters.
    qsizetype width = 0;
    for (const RangeSite &site : sites.sites())
        width = std::max(width, site.name.size());
    for (const RangeSite &site : sites.sites())
        Console::out(site.name.leftJustified(width + 2) + site.ranges.join(QLatin1Char(' ')) +
                     QLatin1Char('\n'));
    // An empty list prints a hint to standard error and still exits with Success.
    if (sites.sites().isEmpty())
        Console::err(QStringLiteral("Nenhum site salvo (vorlane site add NOME FAIXA...)\n"));
    return Success;
}

} // namespace vorlane::cli
