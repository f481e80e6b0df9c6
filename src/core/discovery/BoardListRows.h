#pragma once

#include <QString>
#include <functional>

namespace vorlane {

// The rows of the board list, as the discovery logic sees them. Rows are counted from 1;
// each carries a board's MAC text as its key and its text. The main window implements it
// with the list view; tests with a plain list.
class BoardListRows
{
public:
    virtual ~BoardListRows() = default;
    virtual void addRow(int index, const QString &key) = 0;
    virtual QString rowKey(int index) const = 0;
    virtual int rowCount() const = 0;
    virtual void removeAllRows() = 0;
    virtual void selectRow(int index) = 0;
    // Whether the row with this key shows the warning image.
    virtual void setRowWarning(const QString &key, bool warning)
    {
        Q_UNUSED(key);
        Q_UNUSED(warning);
    }
    // Where a row's tooltip comes from, asked when the tooltip is shown: a board joining
    // others that report its IP changes every one of their tooltips, and storing them all
    // afresh would cost as much as the group is large.
    using ToolTipSource = std::function<QString(const QString &key)>;
    virtual void setToolTipSource(ToolTipSource source) { Q_UNUSED(source); }
};

} // namespace vorlane
