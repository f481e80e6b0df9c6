/*
 * Builds the entries of the five serial lists; each pairs the text shown to the user with the
 * number kept as the entry's data.
 */
#include "ChoiceLists.h"

#include "protocol/BoardConfig.h"

namespace vorlane {

std::vector<ChoiceEntry> speedEntries()
{
    std::vector<ChoiceEntry> entries;
    // One entry per SpeedTable row, in table order: the rate in bits per second as text, the row's
    // code as data.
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
    return {{QStringLiteral("Nenhum"), 0},
            {QStringLiteral("Xon/Xoff"), 1},
            {QStringLiteral("CTS/RTS"), 2}};
}

std::vector<ChoiceEntry> parityEntries(QStringView dataBitsText)
{
    // With seven data bits the "Nenhum" entry is left out, so parity must be odd (1) or even (2);
    // any other text keeps all three entries.
    if (dataBitsText == u"7")
        return {{QStringLiteral("Ímpar"), 1}, {QStringLiteral("Par"), 2}};
    return {
        {QStringLiteral("Nenhum"), 0}, {QStringLiteral("Ímpar"), 1}, {QStringLiteral("Par"), 2}};
}

} // namespace vorlane
