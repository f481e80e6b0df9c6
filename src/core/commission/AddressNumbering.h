#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <optional>

namespace vorlane {

// A row to number: its address when it has one already, and the subnet mask it will have.
struct NumberedRow
{
    std::optional<QHostAddress> ip;
    QHostAddress subnet;
};

struct AddressNumbering
{
    // One address per row, in row order, when every empty row got one.
    std::optional<QList<QHostAddress>> addresses;
    QString error; // when addresses is empty
};

// The --ip-from rule: the rows without an address get one each, in row order, from first
// upward, skipping the addresses in taken (this computer's, those of found boards outside
// the plan), the other rows' addresses, and the network and broadcast addresses of the row's
// subnet. Fails when an address would leave the subnet that first lies in.
AddressNumbering numberAddresses(const QHostAddress &first, const QList<NumberedRow> &rows,
                                 const QList<QHostAddress> &taken);

} // namespace vorlane
