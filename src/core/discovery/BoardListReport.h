#pragma once

#include "BoardCaptions.h"
#include "BoardOrigin.h"
#include "protocol/BoardConfig.h"
#include "protocol/CsvText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the board list tells about each board: the lines of a row's tooltip, its warnings and
// the list as CSV. Pure functions of the stored records, their origins and this computer's
// addresses, shared by the window and the command line.

namespace vorlane {

struct ListedBoard
{
    QString key; // the MAC text
    BoardConfig record;
    BoardOrigin origin;
    // How many boards answered with this MAC, told apart by the address a reply came from and
    // the record it carried; more than one: a cloned MAC, which every write would reach.
    qsizetype macBoards = 1;
};

// "<name> (<address>)" of the adapter the board answered on; empty without one.
QString adapterText(const BoardOrigin &origin);

// "IP: ...", "Máscara: ...", "Gateway: ...", "Versão: ...", "Modo: ...", "Método IP: ...",
// "Conectado" or "Não Conectado", and "Adaptador: ..." when the board answered on one.
QStringList boardDetails(const BoardConfig &record, const BoardOrigin &origin);

// The other boards that report a board's IP: how many, and the MAC text of one of them
// (the one named when it is the only one).
struct SameIpBoards
{
    qsizetype others = 0;
    QString other;
};

// The others of a group of boards reporting one IP, in row order; the group holds key.
SameIpBoards sameIpBoards(const QStringList &group, const QString &key);

// A board's warnings, in this order: other boards answering with its MAC, another board
// reporting its IP (one line, however many do), its IP being an address of this computer,
// its IP lying outside the network of the adapter it answered on.
QStringList boardWarnings(const ListedBoard &board, const SameIpBoards &sameIp,
                          const QList<QHostAddress> &localAddresses);
// The warnings of every board of a list, in its order.
QList<QStringList> listWarnings(const QList<ListedBoard> &boards,
                                const QList<QHostAddress> &localAddresses);

// The tooltip: details, then warnings, one a line.
QString boardToolTip(const QStringList &details, const QStringList &warnings);

// The list as CSV: UTF-8 with a byte-order mark, ';' between fields, CRLF line ends, fields
// quoted as RFC 4180 quotes them, a header row, warnings joined by " | ", formulas defused.
QByteArray boardListCsv(const QList<ListedBoard> &boards, const QList<QStringList> &warnings);
inline constexpr char16_t CsvHeader[] =
    u"MAC;IP;Máscara;Gateway;Versão;Modo;Método IP;Adaptador;Avisos";

// The IP a record reports, as an address.
QHostAddress recordIp(const BoardConfig &record);

} // namespace vorlane
