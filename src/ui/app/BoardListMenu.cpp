/*
 * Filters the mouse and context-menu events of the board list and of its viewport, and builds a
 * fresh menu each time one is asked for. Right-button presses on the viewport are swallowed so the
 * selection stays put. A mouse context menu opens on the row under the pointer, a keyboard one on
 * the current row's centre. Entries are stored when registered and copied into each menu, and
 * their actions run queued.
 */
#include "BoardListMenu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

namespace vorlane {

BoardListMenu::BoardListMenu(QTreeWidget &list, QObject *parent)
    : QObject(parent)
    , m_list(list)
{
    // DefaultContextMenu makes the list send ContextMenu events, which the filter catches.
    m_list.setContextMenuPolicy(Qt::DefaultContextMenu);
    m_list.installEventFilter(this);
    // Mouse events arrive at the viewport and keyboard context-menu events at the list itself,
    // hence both filters.
    m_list.viewport()->installEventFilter(this);
}

void BoardListMenu::addEntry(const QString &text, Handler handler)
{
    m_entries.append({text, std::move(handler)});
}

void BoardListMenu::addListEntry(const QString &text, std::function<void()> action,
                                 std::function<bool()> enabled)
{
    m_listEntries.append({text, std::move(action), std::move(enabled)});
}

bool BoardListMenu::eventFilter(QObject *watched, QEvent *event)
{
    const bool onViewport = watched == m_list.viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The right button would select the row under it; only the menu answers it.
        return onViewport && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu: {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (menuEvent->reason() == QContextMenuEvent::Mouse) {
            // A mouse context menu reaching the list itself, outside the viewport, is left to the
            // list.
            if (!onViewport)
                return false;
            open(m_list.itemAt(menuEvent->pos()), menuEvent->globalPos());
        } else {
            QTreeWidgetItem *item = m_list.currentItem();
            // With no current row the rect is empty, so the menu opens near the viewport's top
            // left with list entries only.
            const QRect rect = item ? m_list.visualItemRect(item) : QRect();
            open(item, m_list.viewport()->mapToGlobal(rect.center()));
        }
        return true;
    }
    default:
        return false;
    }
}

void BoardListMenu::open(QTreeWidgetItem *item, const QPoint &globalPos)
{
    const bool rowEntries = item && !m_entries.isEmpty();
    // With no entry to offer, no menu opens at all.
    if (!rowEntries && m_listEntries.isEmpty())
        return;
    // Only one menu shows at a time: closing the old one deletes it through WA_DeleteOnClose, and
    // the QPointer then turns null.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(&m_list);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Queued, so that the menu has closed before a dialog of the entry opens.
    if (rowEntries) {
        // The key is copied now, so the queued handler acts on that board even if the row has gone
        // by then.
        const QString key = item->text(0);
        for (const Entry &entry : std::as_const(m_entries)) {
            const Handler handler = entry.handler;
            connect(
                menu->addAction(entry.text), &QAction::triggered, this,
                [handler, key] { handler(key); }, Qt::QueuedConnection);
        }
        if (!m_listEntries.isEmpty())
            menu->addSeparator();
    }
    for (const ListEntry &entry : std::as_const(m_listEntries)) {
        QAction *action = menu->addAction(entry.text);
        // A list entry without an enabled test is always enabled.
        action->setEnabled(!entry.enabled || entry.enabled());
        connect(action, &QAction::triggered, this, entry.action, Qt::QueuedConnection);
    }
    m_menu = menu;
    menu->popup(globalPos);
}

} // namespace vorlane
