/*
 * Builds what the board list shows: the tooltip's detail lines, the warning lines and a CSV
 * export. recordIp turns a record's four IP bytes into an address, which is used to group boards
 * sharing an IP and to compare against local and adapter networks. listWarnings regroups a whole
 * list by IP itself, and boardListCsv pairs each board with the warnings at the same index.
 */
#include "BoardListReport.h"

#include <QHash>

namespace vorlane {
namespace {

using F = BoardConfig::Field;

} // namespace

QString adapterText(const BoardOrigin &origin)
{
    const std::optional<AdapterAddress> address = origin.adapterAddress();
    if (!address)
        return {};
    return QStringLiteral("%1 (%2)").arg(origin.adapter.name, address->ip.toString());
}

QHostAddress recordIp(const BoardConfig &record)
{
    const Ipv4Bytes ip = record.address(F::IP);
    // Byte 0 is the most significant, so bytes 192,168,0,10 give 0xC0A8000A, the host-order value
    // for 192.168.0.10.
    return QHostAddress(quint32(ip[0]) << 24 | quint32(ip[1]) << 16 | quint32(ip[2]) << 8 |
                        quint32(ip[3]));
}

QStringList boardDetails(const BoardConfig &record, const BoardOrigin &origin)
{
    QStringList lines{
        QStringLiteral("IP: ") + record.addressText(F::IP),
        QStringLiteral("Máscara: ") + record.addressText(F::Subnet),
        QStringLiteral("Gateway: ") + record.addressText(F::GW),
        QStringLiteral("Versão: ") + record.versionText(),
        QStringLiteral("Modo: ") + clientModeCaption(record.byte(F::ClientMode)),
        QStringLiteral("Método IP: ") + ipMethodCaption(record.byte(F::IPMethod)),
        connectionText(record),
    };
    // The adapter line appears only when adapterText found an address, so direct-link boards and
    // boards with no known adapter leave it out.
    if (const QString adapter = adapterText(origin); !adapter.isEmpty())
        lines << QStringLiteral("Adaptador: ") + adapter;
    return lines;
}

QStringList boardWarnings(const ListedBoard &board, const SameIpBoards &sameIp,
                          const QList<QHostAddress> &localAddresses)
{
    QStringList warnings;
    if (board.macBoards > 1)
        warnings << QStringLiteral("MAC repetido: %1 Vorlanes respondem com este MAC.")
                        .arg(board.macBoards);
    // sameIp.others counts only the boards besides this one: a single other is named, and more
    // than one is only counted.
    if (sameIp.others == 1)
        warnings << QStringLiteral("Endereço IP repetido: o Vorlane %1 informa o mesmo endereço.")
                        .arg(sameIp.other);
    else if (sameIp.others > 1)
        warnings << QStringLiteral("Endereço IP repetido: outros %1 Vorlanes informam o mesmo "
                                   "endereço.")
                        .arg(sameIp.others);
    const QHostAddress ip = recordIp(board.record);
    if (localAddresses.contains(ip))
        warnings << QStringLiteral("Endereço IP igual ao deste computador.");
    // Direct-link boards and boards with adapter index 0 skip the network check.
    if (board.origin.hasAdapter()) {
        bool inside = false;
        for (const AdapterAddress &address : board.origin.adapter.ipv4)
            inside = inside || address.contains(ip);
        const std::optional<AdapterAddress> named = board.origin.adapterAddress();
        if (!inside && named)
            warnings << QStringLiteral("Endereço IP fora da rede do adaptador %1 (%2): só a "
                                       "gravação por broadcast alcança este Vorlane.")
                            .arg(board.origin.adapter.name, named->cidrText());
    }
    return warnings;
}

QList<QStringList> listWarnings(const QList<ListedBoard> &boards,
                                const QList<QHostAddress> &localAddresses)
{
    // The groups are rebuilt from the given list alone, and each group keeps list order.
    QHash<quint32, QStringList> byIp;
    for (const ListedBoard &board : boards)
        byIp[recordIp(board.record).toIPv4Address()].append(board.key);
    QList<QStringList> result;
    result.reserve(boards.size());
    for (const ListedBoard &board : boards)
        result << boardWarnings(
            board, sameIpBoards(byIp.value(recordIp(board.record).toIPv4Address()), board.key),
            localAddresses);
    return result;
}

SameIpBoards sameIpBoards(const QStringList &group, const QString &key)
{
    SameIpBoards same;
    // The count is clamped at zero, because an empty group would otherwise give -1.
    same.others = std::max<qsizetype>(group.size() - 1, 0);
    // With group {A, B} and key A, constFirst is A, so B is named; with key B, A is named.
    if (same.others == 1)
        same.other = group.constFirst() != key ? group.constFirst() : group.constLast();
    return same;
}

QString boardToolTip(const QStringList &details, const QStringList &warnings)
{
    return (details + warnings).join(QLatin1Char('\n'));
}

QByteArray boardListCsv(const QList<ListedBoard> &boards, const QList<QStringList> &warnings)
{
    QList<QStringList> rows;
    for (qsizetype i = 0; i < boards.size(); ++i) {
        const BoardConfig &r = boards[i].record;
        rows << QStringList{
            boards[i].key,
            r.addressText(F::IP),
            r.addressText(F::Subnet),
            r.addressText(F::GW),
            r.versionText(),
            clientModeCaption(r.byte(F::ClientMode)),
            ipMethodCaption(r.byte(F::IPMethod)),
            adapterText(boards[i].origin),
            warnings.value(i).join(QStringLiteral(" | ")),
        };
    }
    // Column names come from CsvHeader split on ';', so its order must match the fields built
    // above.
    return csvDocument(QString::fromUtf16(CsvHeader).split(QLatin1Char(';')), rows,
                       CsvFields::Report);
}

} // namespace vorlane
