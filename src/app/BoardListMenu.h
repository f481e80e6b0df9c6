#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QAction;
class QMenu;
class QTreeWidget;
class QWidget;

namespace vorlane {

// The board list's context menu. Opening it leaves the selection and the editor alone: a
// right-click on a row neither selects the row nor takes it into the editor. Further
// entries are added to menu().
class BoardListMenu : public QObject
{
    Q_OBJECT

public:
    // listCsv gives the list's bytes at the moment of saving.
    BoardListMenu(QTreeWidget &list, std::function<QByteArray()> listCsv, QWidget *owner);
    ~BoardListMenu() override;

    QMenu &menu() { return *m_menu; }
    QAction *saveListAction() const { return m_saveList; }

    // Asks where "Salvar lista..." writes; an empty path is a cancel. The default asks the
    // user with a save dialog that starts in the home folder every time.
    using SaveFileChooser = std::function<QString(QWidget *owner)>;
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooser = std::move(chooser); }

    // Writes the list to path; false, after telling the user, when it cannot be written.
    bool saveList(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(const QPoint &viewportPos);
    void onSaveList();

    QTreeWidget &m_list;
    std::function<QByteArray()> m_listCsv;
    QWidget *m_owner;
    QMenu *m_menu;
    QAction *m_saveList;
    SaveFileChooser m_chooser;
};

} // namespace vorlane
