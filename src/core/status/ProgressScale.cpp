/*
 * Scales a 64-bit maximum and value down by the smallest power of two that fits the maximum in
 * int.
 */
#include "ProgressScale.h"

#include <algorithm>
#include <limits>

namespace vorlane {

BarSetting barSetting(qint64 maximum, qint64 value)
{
    if (maximum <= 0)
        return {1, 1};
    value = std::clamp<qint64>(value, 0, maximum);
    int shift = 0;
    // Example: maximum 2^32 - 1 needs shift 1, giving 2^31 - 1.
    while ((maximum >> shift) > std::numeric_limits<int>::max())
        ++shift;
    return {static_cast<int>(maximum >> shift), static_cast<int>(value >> shift)};
}

} // namespace vorlane
