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

// The board list's context menu: opened by the right mouse button on a row, or by the menu
// key on the current row. Opening it changes nothing: the right button neither moves the
// selection nor takes the row into the editor. Each entry acts on the row the menu was
// opened for, given by its key (the board's MAC text).
class BoardListMenu : public QObject
{
public:
    using Handler = std::function<void(const QString &key)>;

    explicit BoardListMenu(QTreeWidget &list, QObject *parent = nullptr);

    void addEntry(const QString &text, Handler handler);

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
    QPointer<QMenu> m_menu;
};

} // namespace vorlane
