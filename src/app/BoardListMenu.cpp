#include "BoardListMenu.h"

#include "InfoBox.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTreeWidget>

namespace vorlane {
namespace {

QString askSavePath(QWidget *owner)
{
    // An explicit folder, so that the dialog does not start where an earlier run left it.
    return QFileDialog::getSaveFileName(owner, QStringLiteral("Salvar lista"),
                                        QDir::home().filePath(QStringLiteral("vorlanes.csv")),
                                        QStringLiteral("CSV (*.csv);;All File (*.*)"));
}

} // namespace

BoardListMenu::BoardListMenu(QTreeWidget &list, std::function<QByteArray()> listCsv, QWidget *owner)
    : QObject(owner)
    , m_list(list)
    , m_listCsv(std::move(listCsv))
    , m_owner(owner)
    , m_menu(new QMenu(&list))
    , m_saveList(m_menu->addAction(QStringLiteral("Salvar lista...")))
    , m_chooser(askSavePath)
{
    m_menu->setObjectName(QStringLiteral("BoardListMenu"));
    m_list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_list, &QWidget::customContextMenuRequested, this, &BoardListMenu::open);
    connect(m_saveList, &QAction::triggered, this, &BoardListMenu::onSaveList);
    m_list.viewport()->installEventFilter(this);
}

BoardListMenu::~BoardListMenu() = default;

bool BoardListMenu::eventFilter(QObject *watched, QEvent *event)
{
    // The list view selects a row on any button and reports a click on release: keep the
    // right button from it, so that only the menu answers it.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void BoardListMenu::open(const QPoint &viewportPos)
{
    m_menu->popup(m_list.viewport()->mapToGlobal(viewportPos));
}

void BoardListMenu::onSaveList()
{
    const QString path = m_chooser ? m_chooser(m_owner) : QString();
    if (!path.isEmpty())
        saveList(path);
}

bool BoardListMenu::saveList(const QString &path)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(m_listCsv()) >= 0 && file.commit())
        return true;
    ShowInfo(QStringLiteral("Não foi possível gravar a lista em %1: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    return false;
}

} // namespace vorlane
