/*
 * Implements the board rows over a QTreeWidget with row indices counted from 1, keeping a hash
 * from key to item for warnings. Each row reaches the view's tooltip source through a reference to
 * it, so a source set later also applies to rows already shown.
 */
#include "BoardListView.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace vorlane {
namespace {

// A row whose tooltip is asked for when it is shown.
class BoardRow : public QTreeWidgetItem
{
public:
    BoardRow(const QString &key, const BoardListRows::ToolTipSource &toolTips)
        : QTreeWidgetItem(QStringList{key})
        , m_toolTips(toolTips)
    {}

    QVariant data(int column, int role) const override
    {
        // The tooltip is computed from the row's text each time it is asked for; without a source
        // the item's own data answers.
        if (role == Qt::ToolTipRole && column == 0 && m_toolTips)
            return m_toolTips(text(0));
        return QTreeWidgetItem::data(column, role);
    }

private:
    const BoardListRows::ToolTipSource &m_toolTips;
};

} // namespace

BoardListView::BoardListView(QTreeWidget &list)
    : m_list(list)
    , m_boardIcon(QStringLiteral(":/images/board.svg"))
    , m_warningIcon(QStringLiteral(":/images/board-warning.svg"))
{}

void BoardListView::createColumn()
{
    m_list.setColumnCount(1);
    m_list.setHeaderLabels({QStringLiteral("Board list")});
    m_list.header()->setStretchLastSection(false);
    // The width comes from the list's width at this moment and does not follow later resizes.
    m_list.setColumnWidth(0, m_list.width() - 20);
}

void BoardListView::addRow(int index, const QString &key)
{
    auto *item = new BoardRow(key, m_toolTips);
    item->setIcon(0, m_boardIcon);
    // Index 1 inserts at the top, and the bound clamps the rest: index 0 or less goes first, and
    // index 9 with 3 rows appends.
    m_list.insertTopLevelItem(qBound(0, index - 1, m_list.topLevelItemCount()), item);
    // A repeated key replaces the hash entry, so only the newest row of that key gets warnings.
    m_items.insert(key, item);
}

QString BoardListView::rowKey(int index) const
{
    // Index 0 or any index past the last row finds no item and gives an empty key.
    const QTreeWidgetItem *item = m_list.topLevelItem(index - 1);
    return item ? item->text(0) : QString();
}

int BoardListView::rowCount() const
{
    return m_list.topLevelItemCount();
}

void BoardListView::removeAllRows()
{
    // The hash is emptied before clear() deletes the items, so it never points at deleted rows.
    m_items.clear();
    m_list.clear();
}

void BoardListView::selectRow(int index)
{
    // An index with no row is ignored.
    if (QTreeWidgetItem *item = m_list.topLevelItem(index - 1)) {
        m_list.setCurrentItem(item);
        item->setSelected(true);
    }
}

void BoardListView::setRowWarning(const QString &key, bool warning)
{
    QTreeWidgetItem *item = m_items.value(key);
    if (!item)
        return;
    item->setIcon(0, warning ? m_warningIcon : m_boardIcon);
}

} // namespace vorlane
