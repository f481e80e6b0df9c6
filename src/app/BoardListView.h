#pragma once

#include "discovery/BoardListRows.h"

#include <QIcon>

class QTreeWidget;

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

private:
    QTreeWidget &m_list;
    QIcon m_boardIcon;
};

} // namespace vorlane
