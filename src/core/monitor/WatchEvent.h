#pragma once

#include "config/RecordChanges.h"
#include "discovery/BoardOrigin.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorlane {

// What the journal tells of a board: the Tag and Local of its newest entry that has them.
struct BoardLabel
{
    QString tag;
    QString local;
};

// One thing that happened to a watched board.
struct WatchEvent
{
    enum class Kind
    {
        Appeared,    // a board not seen before, or back after leaving
        Left,        // no answer to N searches in a row
        Changed,     // its record changed: changes
        IpRepeated,  // another present board reports its IP (others: their MACs)
        MacRepeated, // another address answers with its MAC (others: those addresses)
    };

    Kind kind = Kind::Appeared;
    // For the repeats: the repeat has ended for this board.
    bool ended = false;
    QDateTime time;
    QString mac;
    QString ip;
    BoardOrigin origin;
    BoardLabel label;
    QList<FieldChange> changes;
    QStringList others;
    // For a change: the records, and when the watch first saw the one before.
    BoardConfig before;
    BoardConfig after;
    QDateTime beforeSeen;

    // "Apareceu", "Saiu", "Mudou", "IP repetido", "MAC repetido".
    QString kindText() const;
    // What follows the board on the event's line: the changes, or who repeats and whether
    // it began or ended.
    QString detailText() const;
    // One line: time, event, MAC, IP, adapter, Tag and Local when known, detail.
    QString line() const;
    // {"time", "event", "ended", "MAC", "IP", "adapter", "tag", "local", "changes", "others"}.
    QJsonObject toJson() const;
};

} // namespace vorlane
