#pragma once

#include <QColor>

class QWidget;

namespace vorlane {

// The backgrounds that the enable rules paint, taken from the platform's palette: boxes
// that a rule disables get the grey-text colour, boxes that it enables the window
// background. Each call sets the colour on that one box only, for every colour group, so a
// disabled box shows it as well.
QColor greyTextColour();
QColor windowBackgroundColour();
void paintBackground(QWidget *box, const QColor &colour);
// Enables or disables the box and paints the background that goes with it.
void setEnabledByRole(QWidget *box, bool enabled);

} // namespace vorlane
