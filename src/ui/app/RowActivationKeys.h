#pragma once

#include <QObject>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace vorlane {

// Enter or Space on the list's current row does what a click on it does, also for the row
// already in the editor (the keys that move the current row: BoardTree).
class RowActivationKeys : public QObject
{
public:
    using Activate = std::function<void(QTreeWidgetItem *item)>;

    RowActivationKeys(QTreeWidget &list, Activate activate);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget &m_list;
    Activate m_activate;
};

} // namespace vorlane
