#pragma once

#include "discovery/BoardListRows.h"

#include <QHash>
#include <QIcon>

class QTreeWidget;
class QTreeWidgetItem;

namespace vorlane {

// The board list's rows over the one-column list view: each row's text is the board's
// MAC text, which is also its key.
class BoardListView : public BoardListRows
{
public:
    explicit BoardListView(QTreeWidget &list);

    // Start-up: the single "Board list" column, 20 pixels narrower than the list.
    void createColumn();

    void addRow(int index, const QString &key) override;
    QString rowKey(int index) const override;
    int rowCount() const override;
    void removeAllRows() override;
    void selectRow(int index) override;
    // A row with a warning shows the warning form of the board image.
    void setRowWarning(const QString &key, bool warning) override;
    void setToolTipSource(ToolTipSource source) override { m_toolTips = std::move(source); }

private:
    QTreeWidget &m_list;
    QIcon m_boardIcon;
    QIcon m_warningIcon;
    QHash<QString, QTreeWidgetItem *> m_items;
    ToolTipSource m_toolTips;
};

} // namespace vorlane
