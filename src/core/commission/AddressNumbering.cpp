/*
 * Gives each row without a fixed IP the next free address, counting up from first. It skips taken
 * addresses, the rows' fixed addresses, and each subnet's network and broadcast addresses. Rows
 * with an IP keep it. The result holds the addresses in row order, or an error for the first row
 * whose subnet has run out.
 */
#include "AddressNumbering.h"

#include <QSet>

namespace vorlane {

AddressNumbering numberAddresses(const QHostAddress &first, const QList<NumberedRow> &rows,
                                 const QList<QHostAddress> &taken)
{
    // All fixed addresses are marked used before numbering starts, so a later row's fixed IP is
    // never handed to an earlier row.
    QSet<quint32> used;
    for (const QHostAddress &address : taken)
        used.insert(address.toIPv4Address());
    for (const NumberedRow &row : rows) {
        if (row.ip)
            used.insert(row.ip->toIPv4Address());
    }
    AddressNumbering numbering;
    QList<QHostAddress> addresses;
    const quint32 start = first.toIPv4Address();
    quint64 next = start;
    for (const NumberedRow &row : rows) {
        if (row.ip) {
            addresses << *row.ip;
            continue;
        }
        const quint32 mask = row.subnet.toIPv4Address();
        // Each row's own mask is applied to the start address, while one counter is shared by all
        // rows.
        const quint32 network = start & mask;
        const quint32 broadcast = network | ~mask;
        while (next <= broadcast &&
               (used.contains(quint32(next)) || next == network || next == broadcast))
            ++next;
        if (next >= broadcast || (quint32(next) & mask) != network) {
            numbering.error =
                QStringLiteral("--ip-from: a rede %1/%2 não tem mais endereços livres a partir "
                               "de %3")
                    .arg(QHostAddress(network).toString())
                    .arg(qPopulationCount(mask))
                    .arg(first.toString());
            return numbering;
        }
        addresses << QHostAddress(quint32(next));
        used.insert(quint32(next));
        ++next;
    }
    numbering.addresses = addresses;
    return numbering;
}

} // namespace vorlane
