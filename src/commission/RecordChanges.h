#pragma once

#include "protocol/BoardConfig.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorlane {

// One field that a write changes, with its values in the forms of the configuration files.
// A password's values are never shown: secret holds, and both values are empty.
struct FieldChange
{
    QString field;
    QString before;
    QString after;
    bool secret = false;

    // "Port: 1001 → 2001", or "TCPPass: (alterada)".
    QString text() const;
    // {"field", "before", "after"}; a password as before null, after "(alterada)".
    QJsonObject toJson() const;

    friend bool operator==(const FieldChange &, const FieldChange &) = default;
};

// The fields whose values differ between two records, in record order.
QList<FieldChange> recordChanges(const BoardConfig &before, const BoardConfig &after);

// The fields in which a board's reported record differs from the one it was sent, leaving
// out what a board changes by itself: Connect always, and IP, Subnet and GW when the record
// sent takes its address by DHCP or PPPoE. Names in record order.
QStringList unverifiedFields(const BoardConfig &sent, const BoardConfig &reported);

} // namespace vorlane
