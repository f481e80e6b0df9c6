/*
 * An event filter parented to a tree widget: an unmodified Return, Enter or Space on the current
 * item calls the given activation function with that item.
 */
#include "RowActivationKeys.h"

#include <QKeyEvent>
#include <QTreeWidget>

namespace vorlane {

RowActivationKeys::RowActivationKeys(QTreeWidget &list, Activate activate)
    : QObject(&list)
    , m_list(list)
    , m_activate(std::move(activate))
{
    list.installEventFilter(this);
}

bool RowActivationKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_list || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool activation =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    // Keypad keys still count as unmodified; any other modifier lets the key through to the tree.
    if (!activation || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QTreeWidgetItem *item = m_list.currentItem();
    if (!item)
        return false;
    // A held key repeats; a click does not.
    if (!key->isAutoRepeat()) {
        m_list.setCurrentItem(item);
        m_activate(item);
    }
    // The key is consumed even when it repeats, so holding it neither activates again nor reaches
    // the tree.
    return true;
}

} // namespace vorlane
