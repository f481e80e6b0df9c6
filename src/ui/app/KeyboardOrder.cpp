#include "KeyboardOrder.h"

#include <QList>
#include <QToolBar>
#include <QWidget>
#include <array>

namespace vorlane {
namespace {

// Top to bottom, left to right. A container stands for the controls inside it, in the
// order that its own form gives them.
constexpr std::array WindowOrder{
    "txtVersion", "chkDebug",   "txtConnect", "ListBoards",  "TabStrip1", "FrameTab_1",
    "FrameTab_2", "FrameTab_3", "chkDirect",  "txtDirectIP", "Toolbar1",
};

bool takesTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// The controls inside container that Tab can reach, in the window's present focus order.
QList<QWidget *> focusableInside(QWidget &window, const QWidget &container)
{
    QList<QWidget *> inside;
    for (QWidget *w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if (container.isAncestorOf(w) && takesTab(w))
            inside << w;
    }
    return inside;
}

} // namespace

void setUpKeyboardOrder(QWidget &window, QToolBar &toolbar)
{
    for (QAction *action : toolbar.actions()) {
        if (QWidget *button = toolbar.widgetForAction(action); button && !action->isSeparator())
            button->setFocusPolicy(Qt::TabFocus);
    }

    QList<QWidget *> order;
    for (const char *name : WindowOrder) {
        auto *widget = window.findChild<QWidget *>(QString::fromLatin1(name));
        if (!widget)
            continue;
        if (takesTab(widget))
            order << widget;
        else
            order << focusableInside(window, *widget);
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

} // namespace vorlane
