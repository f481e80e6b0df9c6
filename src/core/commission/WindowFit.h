#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where a window opens on a small screen, and how a table's columns share a narrower width:
// pure functions of the sizes, for the windows to apply.

namespace vorlane {

// The window's frame: the size it asks for (wanted, frame included) but no larger than the
// available area (the screen less its panels), centred on its owner's frame (on the area
// without an owner), and moved into the area where centring would leave part of it out.
QRect fittedFrame(QSize wanted, const QRect &ownerFrame, const QRect &available);

// Column widths that fit into width: as they are when they fit, else shrunk in proportion,
// each to no less than minimum (a narrower column keeps its own width).
QList<int> sharedWidths(const QList<int> &widths, int width, int minimum);

} // namespace vorlane
