#pragma once

#include "protocol/BoardConfig.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorlane {

// MAC text -> the board's stored record, in the order in which boards were added.
// Keys are unique; every stored record is a copy of its own.
class BoardCollection
{
public:
    // False (and nothing changes) when the key is already present.
    bool add(const QString &key, const BoardConfig &record);
    bool remove(const QString &key);
    // Gives a stored key another record, in its place. False when the key is absent.
    bool replace(const QString &key, const BoardConfig &record);
    void clear();
    std::optional<BoardConfig> value(const QString &key) const;
    bool contains(const QString &key) const { return m_records.contains(key); }
    qsizetype count() const { return m_order.size(); }
    const QStringList &keys() const { return m_order; }

private:
    QStringList m_order;
    QHash<QString, BoardConfig> m_records;
};

} // namespace vorlane
