#include "BoardTree.h"

namespace vorlane {

void BoardTree::keyPressEvent(QKeyEvent *event)
{
    const QTreeWidgetItem *before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem *item = currentItem();
    if (!item || item == before)
        return;
    // A modifier may move the current row without selecting it: the highlighted row and the
    // board in the editor stay the same one.
    setCurrentItem(item);
    Q_EMIT rowMovedByKey(item);
}

} // namespace vorlane
