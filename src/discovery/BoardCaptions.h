#pragma once

#include "protocol/BoardConfig.h"

#include <QString>
#include <cstdint>

namespace vorlane {

// Captions of the option buttons: "Cliente", "Misto", "Servidor"; "Estático", "DHCP",
// "PPPoE". A code without a button reads "desconhecido (N)".
QString clientModeCaption(std::uint8_t code);
QString ipMethodCaption(std::uint8_t code);
// What the editor shows of a board's connection: "Conectado" or "Não Conectado".
QString connectionText(const BoardConfig &record);

} // namespace vorlane
