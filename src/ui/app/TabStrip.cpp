/*
 * A tab bar that paints a tab-widget pane frame over its area below the tabs, then the tabs on top
 * of it.
 */
#include "TabStrip.h"

#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace vorlane {

TabStrip::TabStrip(QWidget *parent)
    : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(false);
    setUsesScrollButtons(false);
}

void TabStrip::paintEvent(QPaintEvent *event)
{
    {
        QStylePainter painter(this);
        QStyleOptionTabWidgetFrame pane;
        pane.initFrom(this);
        const int tabsHeight = count() > 0 ? tabRect(0).height() : 0;
        // The pane starts one pixel above the tabs' bottom edge so its top line meets them; with
        // no tabs the tab height is 0.
        pane.rect = rect().adjusted(0, tabsHeight - 1, 0, 0);
        pane.shape = shape();
        pane.tabBarSize = QSize(width(), tabsHeight);
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, pane);
    }
    QTabBar::paintEvent(event);
}

} // namespace vorlane
