/*
 * Holds the captions of the record's coded fields as lists built once on first call and indexed by
 * code. The caption functions look a code up and fall back to a numbered unknown caption.
 */
#include "RecordChoices.h"

namespace vorlane {
namespace {

QString caption(const QStringList &names, std::uint8_t code)
{
    // The code is unsigned, so only the upper bound needs a check: code 3 against three names
    // reads "desconhecido (3)".
    if (code < names.size())
        return names[code];
    return QStringLiteral("desconhecido (%1)").arg(code);
}

} // namespace

const QStringList &clientModeNames()
{
    // A function-local static is built once, and the returned reference stays valid for the rest
    // of the run.
    static const QStringList names{QStringLiteral("Cliente"), QStringLiteral("Misto"),
                                   QStringLiteral("Servidor")};
    return names;
}

const QStringList &ipMethodNames()
{
    static const QStringList names{QStringLiteral("Estático"), QStringLiteral("DHCP"),
                                   QStringLiteral("PPPoE")};
    return names;
}

const QStringList &parityNames()
{
    static const QStringList names{QStringLiteral("Nenhum"), QStringLiteral("Ímpar"),
                                   QStringLiteral("Par")};
    return names;
}

const QStringList &flowNames()
{
    static const QStringList names{QStringLiteral("Nenhum"), QStringLiteral("Xon/Xoff"),
                                   QStringLiteral("CTS/RTS")};
    return names;
}

QString clientModeCaption(std::uint8_t code)
{
    return caption(clientModeNames(), code);
}

QString ipMethodCaption(std::uint8_t code)
{
    return caption(ipMethodNames(), code);
}

} // namespace vorlane
