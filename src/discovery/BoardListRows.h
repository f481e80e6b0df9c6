#pragma once

#include <QString>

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
    // The tooltip of the row with this key, and whether it shows the warning image.
    virtual void setRowNotes(const QString &key, const QString &toolTip, bool warning)
    {
        Q_UNUSED(key);
        Q_UNUSED(toolTip);
        Q_UNUSED(warning);
    }
};

} // namespace vorlane
