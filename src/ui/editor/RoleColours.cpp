/*
 * Reads the colours from the application palette at each call and paints a box's Base role. A
 * disabled box shows the disabled-text colour as its background, and an enabled one the active
 * Base colour.
 */
#include "RoleColours.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace vorlane {

QColor greyTextColour()
{
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

QColor windowBackgroundColour()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
}

void paintBackground(QWidget *box, const QColor &colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

void setEnabledByRole(QWidget *box, bool enabled)
{
    box->setEnabled(enabled);
    paintBackground(box, enabled ? windowBackgroundColour() : greyTextColour());
}

} // namespace vorlane
