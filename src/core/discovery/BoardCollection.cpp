/*
 * Stores board records by MAC text in a hash and keeps the keys in insertion order in a list. Add
 * and remove change both containers; replace changes only the hash, so a replaced record keeps its
 * row position.
 */
#include "BoardCollection.h"

namespace vorlane {

bool BoardCollection::add(const QString &key, const BoardConfig &record)
{
    if (m_records.contains(key))
        return false;
    m_records.insert(key, record);
    m_order.append(key);
    return true;
}

bool BoardCollection::replace(const QString &key, const BoardConfig &record)
{
    const auto stored = m_records.find(key);
    if (stored == m_records.end())
        return false;
    *stored = record;
    return true;
}

bool BoardCollection::remove(const QString &key)
{
    if (m_records.remove(key) == 0)
        return false;
    // This line is reached only after the hash held the key, so the hash and the order list always
    // hold the same keys.
    m_order.removeOne(key);
    return true;
}

void BoardCollection::clear()
{
    m_records.clear();
    m_order.clear();
}

std::optional<BoardConfig> BoardCollection::value(const QString &key) const
{
    const auto it = m_records.constFind(key);
    if (it == m_records.cend())
        return std::nullopt;
    return *it;
}

} // namespace vorlane
