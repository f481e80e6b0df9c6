#pragma once

#include "protocol/BoardConfig.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorlane {

// One field that a write changes, with its values in the forms of the configuration files
// (a number as a number). A password's values are never kept: secret holds, and both values
// are null. The journal, the dry runs, the commissioning and restore all show changes as this.
struct FieldChange
{
    QString field;
    QJsonValue before;
    QJsonValue after;
    bool secret = false;

    // "Port: 1001 → 2001", or "TCPPass: (alterada)".
    QString text() const;
    // {"field", "before", "after"}; a password as before null, after "(alterada)".
    QJsonObject toJson() const;

    friend bool operator==(const FieldChange &, const FieldChange &) = default;
};

struct RecordField;

// The fields whose values differ between two records, in record order: the one comparison
// of two records that every change shown comes from.
QList<FieldChange> recordChanges(const BoardConfig &before, const BoardConfig &after);

// Whether a field counts when a record sent to a board is compared with one the board holds.
// What a board keeps or sets for itself never does: its MAC, its version and Connect, nor IP,
// Subnet and GW when the record sent takes its address by DHCP or PPPoE. Whether a write is
// due, the changes it shows, what confirms it and what verifies it all compare these alone.
bool comparedField(const RecordField &field, const BoardConfig &sent);
// The compared fields in which held differs from sent, in record order.
QList<const RecordField *> differingFields(const BoardConfig &sent, const BoardConfig &held);
// recordChanges() in the compared fields alone: what writing target to a board that
// reports reported changes.
QList<FieldChange> writeChanges(const BoardConfig &reported, const BoardConfig &target);
// The compared fields in which held differs from sent, each as sent → held: what a board
// reports against what it should hold.
QList<FieldChange> heldChanges(const BoardConfig &sent, const BoardConfig &held);
// Whether a board holding held holds everything of sent that it can be asked to hold.
bool holdsRecord(const BoardConfig &sent, const BoardConfig &held);

// The names of differingFields(sent, reported): what a board's reported record lacks of the
// one it was sent.
QStringList unverifiedFields(const BoardConfig &sent, const BoardConfig &reported);

} // namespace vorlane
