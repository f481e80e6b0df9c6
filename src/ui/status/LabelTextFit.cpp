/*
 * Finds a font size and wrap setting that let a text fit a label's area, stepping down in quarter
 * points.
 */
#include "LabelTextFit.h"

#include <QFontMetricsF>

namespace vorlane {
namespace {

constexpr qreal SizeStep = 0.25;
constexpr qreal SmallestSize = 1.0;

bool fits(const QFont &font, const QString &text, const QSizeF &area, bool wrap)
{
    const QFontMetricsF metrics(font);
    const int flags = Qt::AlignCenter | (wrap ? Qt::TextWordWrap : 0);
    const QRectF laidOut = metrics.boundingRect(QRectF(QPointF(), area), flags, text);
    // A height below three line spacings means the laid-out text spans one or two lines.
    const bool atMostTwoLines = laidOut.height() < 3 * metrics.lineSpacing();
    return laidOut.width() <= area.width() && laidOut.height() <= area.height() && atMostTwoLines;
}

} // namespace

LabelTextFit fitLabelText(const QFont &font, const QString &text, const QSizeF &area)
{
    QFont sized = font;
    for (qreal size = font.pointSizeF(); size >= SmallestSize; size -= SizeStep) {
        sized.setPointSizeF(size);
        for (const bool wrap : {false, true}) {
            if (fits(sized, text, area, wrap))
                return {sized, wrap};
        }
    }
    // With no fit down to 1 point, size 1.0 is returned wrapped; a font whose point size is below
    // 1 comes back unchanged and wrapped.
    return {sized, true};
}

} // namespace vorlane
