#pragma once

#include "BoardListRows.h"

#include <QStringList>

namespace vorlane {

// The board list without a view: only the rows' keys, in the collection's order, for the
// callers that have no window to show them in.
class KeyOnlyRows : public BoardListRows
{
public:
    void addRow(int, const QString &key) override { m_keys.append(key); }
    QString rowKey(int index) const override { return m_keys.value(index - 1); }
    int rowCount() const override { return static_cast<int>(m_keys.size()); }
    void removeAllRows() override { m_keys.clear(); }
    void selectRow(int) override {}

private:
    QStringList m_keys;
};

} // namespace vorlane
