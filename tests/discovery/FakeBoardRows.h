#pragma once

#include "discovery/BoardListRows.h"

#include <QHash>
#include <QStringList>

namespace vorlane::test {

// The board list's rows as a plain list, with every call the discovery logic makes on it.
class FakeBoardRows : public BoardListRows
{
public:
    void addRow(int index, const QString &key) override
    {
        indexes.append(index);
        keys.append(key);
    }
    QString rowKey(int index) const override { return keys.value(index - 1); }
    int rowCount() const override { return static_cast<int>(keys.size()); }
    void removeAllRows() override
    {
        keys.clear();
        indexes.clear();
        selected = 0;
    }
    void selectRow(int index) override
    {
        selected = index;
        ++selections;
    }
    void setRowWarning(const QString &key, bool warning) override
    {
        warned.insert(key, warning);
        ++warningCalls;
    }
    void setToolTipSource(ToolTipSource source) override { toolTips = std::move(source); }
    // The tooltip shown for the row with this key.
    QString toolTip(const QString &key) const { return toolTips ? toolTips(key) : QString(); }

    QStringList keys;
    QList<int> indexes; // the index each row was added at
    int selected = 0;   // 0: none
    int selections = 0;
    ToolTipSource toolTips;
    QHash<QString, bool> warned; // the last image each row was given: warning or not
    int warningCalls = 0;
};

} // namespace vorlane::test
