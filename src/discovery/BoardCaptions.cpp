/*
 * Turns a board's client-mode and IP-method codes and its connection flag into the captions the
 * editor shows.
 */
#include "BoardCaptions.h"

namespace vorlane {
namespace {

QString unknownCaption(std::uint8_t code)
{
    // Every code outside the known ones lands here, shown with its number.
    return QStringLiteral("desconhecido (%1)").arg(code);
}

} // namespace

QString clientModeCaption(std::uint8_t code)
{
    switch (code) {
    // Only 0, 1 and 2 have buttons.
    case 0:
        return QStringLiteral("Cliente");
    case 1:
        return QStringLiteral("Misto");
    case 2:
        return QStringLiteral("Servidor");
    default:
        return unknownCaption(code);
    }
}

QString connectionText(const BoardConfig &record)
{
    // The caption follows BoardConfig::connected alone.
    return record.connected() ? QStringLiteral("Conectado") : QStringLiteral("Não Conectado");
}

QString ipMethodCaption(std::uint8_t code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Estático");
    case 1:
        return QStringLiteral("DHCP");
    case 2:
        return QStringLiteral("PPPoE");
    default:
        return unknownCaption(code);
    }
}

} // namespace vorlane
