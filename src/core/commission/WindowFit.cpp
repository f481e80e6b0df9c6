/*
 * Pure layout arithmetic: fittedFrame shrinks a wanted size to the available area, centres it and
 * clamps it inside that area, and sharedWidths scales column widths down in proportion, holding
 * each to a floor and sharing again until no share falls below one.
 */
#include "WindowFit.h"

#include <algorithm>
#include <numeric>

namespace vorlane {

QRect fittedFrame(QSize wanted, const QRect &ownerFrame, const QRect &available)
{
    QRect frame(QPoint(), wanted.boundedTo(available.size()));
    frame.moveCenter(ownerFrame.isValid() ? ownerFrame.center() : available.center());
    // The size was already bounded to the area, so the clamp's upper limit never falls below its
    // lower one; a 1000-wide frame centred near x 1800 on a 1920-wide area is pulled back to left
    // 920.
    frame.moveLeft(std::clamp(frame.left(), available.left(),
                              available.left() + available.width() - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(),
                             available.top() + available.height() - frame.height()));
    return frame;
}

QList<int> sharedWidths(const QList<int> &widths, int width, int minimum)
{
    const qint64 total = std::accumulate(widths.begin(), widths.end(), qint64(0));
    if (total <= width)
        return widths;
    // A column that its share would take below its floor keeps the floor; the others share
    // what is left, until no share falls below a floor.
    QList<int> shared(widths.size());
    QList<bool> floored(widths.size(), false);
    // Example: widths 300, 100, 50 into 200 with minimum 60 give 133, 44 and 22 at first, flooring
    // the last two at 60 and 50; the next pass gives the first 300 × 90 / 300 = 90, so 90, 60, 50.
    for (bool again = true; again;) {
        again = false;
        qint64 left = width, sharing = 0;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            if (floored[c])
                left -= shared[c];
            else
                sharing += widths[c];
        }
        for (qsizetype c = 0; c < widths.size(); ++c) {
            if (floored[c])
                continue;
            const int floor = std::min(minimum, widths[c]);
            shared[c] = sharing > 0 ? int(std::max(qint64(0), widths[c] * left / sharing)) : 0;
            if (shared[c] < floor) {
                shared[c] = floor;
                floored[c] = true;
                again = true;
            }
        }
    }
    return shared;
}

} // namespace vorlane
