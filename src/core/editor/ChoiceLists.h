#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace vorlane {

// One entry of a serial choice list: its text and the number written into the record.
struct ChoiceEntry
{
    QString text;
    int data = 0;

    friend bool operator==(const ChoiceEntry &, const ChoiceEntry &) = default;
};

// The entries that start-up puts into each list, in list order.
std::vector<ChoiceEntry> speedEntries();
std::vector<ChoiceEntry> dataBitsEntries();
std::vector<ChoiceEntry> stopBitsEntries();
std::vector<ChoiceEntry> flowEntries();
// The parity list for the data-bits entry now shown: without "Nenhum" for 7 data bits, so
// that no-parity cannot be chosen with seven bits; the full list for anything else
// (including no selection at all, which is how the list starts).
std::vector<ChoiceEntry> parityEntries(QStringView dataBitsText = {});

} // namespace vorlane
