/*
 * Builds the entries of the serial choice lists, each pairing shown text with the number written
 * into the record. Speeds come from SpeedTable in table order with their codes; flow and parity
 * take their texts from flowNames() and parityNames(), with the position 0 to 2 as data.
 */
#include "ChoiceLists.h"

#include "protocol/BoardConfig.h"
#include "protocol/RecordChoices.h"

namespace vorlane {

std::vector<ChoiceEntry> speedEntries()
{
    std::vector<ChoiceEntry> entries;
    for (const SpeedEntry &speed : SpeedTable)
        entries.push_back({QString::number(speed.bitsPerSecond), speed.code});
    return entries;
}

std::vector<ChoiceEntry> dataBitsEntries()
{
    return {{QStringLiteral("7"), 7}, {QStringLiteral("8"), 8}};
}

std::vector<ChoiceEntry> stopBitsEntries()
{
    return {{QStringLiteral("1"), 1}, {QStringLiteral("2"), 2}};
}

std::vector<ChoiceEntry> flowEntries()
{
    const QStringList &names = flowNames();
    return {{names[0], 0}, {names[1], 1}, {names[2], 2}};
}

std::vector<ChoiceEntry> parityEntries(QStringView dataBitsText)
{
    const QStringList &names = parityNames();
    // Only the exact text "7" drops entry 0; "8", an empty text or any other text gives all three
    // entries.
    if (dataBitsText == u"7")
        return {{names[1], 1}, {names[2], 2}};
    return {{names[0], 0}, {names[1], 1}, {names[2], 2}};
}

} // namespace vorlane
