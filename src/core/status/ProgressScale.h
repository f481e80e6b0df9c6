#pragma once

#include <QtGlobal>

namespace vorlane {

// What a progress bar widget (int range) shows for a maximum and value of up to 2^32 - 1:
// both are scaled down by the same power of two when the maximum exceeds the int range,
// so a full bar stays full. A maximum of 0 (an empty file) shows as a full bar.
struct BarSetting
{
    int maximum = 0;
    int value = 0;
};

BarSetting barSetting(qint64 maximum, qint64 value);

} // namespace vorlane
