/*
 * Registers a Qt accessibility factory, once through a function-local static, that gives objects
 * of class MainWindow a QAccessibleWidget with the Window role.
 */
#include "MainWindowAccessible.h"

#include "MainWindow.h"

#include <QAccessibleWidget>

namespace vorlane {
namespace {

QAccessibleInterface *mainWindowInterface(const QString &className, QObject *object)
{
    if (className != QLatin1String(MainWindow::staticMetaObject.className()))
        return nullptr;
    auto *window = qobject_cast<MainWindow *>(object);
    // Returning null for other classes lets Qt try its other factories.
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

} // namespace

void installMainWindowAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(mainWindowInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vorlane
