#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace vorlane {

// The board list's context menu: opened by the right mouse button, or by the menu key on the
// current row. Opening it changes nothing: the right button neither moves the selection nor
// takes the row into the editor. A row entry acts on the row the menu was opened for, given
// by its key (the board's MAC text), and is offered only when the menu was opened on a row;
// a list entry acts on the whole list and is always offered, after the row entries.
class BoardListMenu : public QObject
{
public:
    using Handler = std::function<void(const QString &key)>;

    explicit BoardListMenu(QTreeWidget &list, QObject *parent = nullptr);

    void addEntry(const QString &text, Handler handler);
    // enabled, when given, is asked each time the menu opens.
    void addListEntry(const QString &text, std::function<void()> action,
                      std::function<bool()> enabled = {});

    // The menu on show, or null.
    QMenu *menu() const { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(QTreeWidgetItem *item, const QPoint &globalPos);

    struct Entry
    {
        QString text;
        Handler handler;
    };
    QTreeWidget &m_list;
    QList<Entry> m_entries;
    struct ListEntry
    {
        QString text;
        std::function<void()> action;
        std::function<bool()> enabled;
    };
    QList<ListEntry> m_listEntries;
    QPointer<QMenu> m_menu;
};

} // namespace vorlane
