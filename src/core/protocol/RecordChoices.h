#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace vorlane {

// The names of the record's coded fields, indexed by code: the option buttons' captions and
// the entries of the serial lists, as the editor, the configuration files, the command line
// and the board list's tooltips all name them.
const QStringList &clientModeNames(); // "Cliente", "Misto", "Servidor"
const QStringList &ipMethodNames();   // "Estático", "DHCP", "PPPoE"
const QStringList &parityNames();     // "Nenhum", "Ímpar", "Par"
const QStringList &flowNames();       // "Nenhum", "Xon/Xoff", "CTS/RTS"

// An option button's caption; a code without a button reads "desconhecido (N)".
QString clientModeCaption(std::uint8_t code);
QString ipMethodCaption(std::uint8_t code);

} // namespace vorlane
