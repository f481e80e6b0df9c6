#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

namespace vorlane {

// How a text is set in a label of fixed size so that it shows whole.
struct LabelTextFit
{
    QFont font;
    bool wordWrap = false;
};

// Keeps font where text fits on one line of area; otherwise wraps it at word boundaries
// onto two lines; only when that overflows too, takes the largest size (in quarter points)
// at which the text fits, on one line where it can. Measured with the font's real face,
// since a family name resolves to different faces on different machines.
LabelTextFit fitLabelText(const QFont &font, const QString &text, const QSizeF &area);

} // namespace vorlane
