/*
 * Parses and prints IPv4 addresses in dotted decimal, strictly: each part is digits only, with no
 * signs or spaces, and shorter or longer forms are refused.
 */
#include "DottedAddress.h"

#include <QList>

namespace vorlane {

std::optional<std::uint8_t> ReadAddressPart(QStringView part)
{
    if (part.isEmpty())
        return std::nullopt;
    unsigned value = 0;
    for (const QChar ch : part) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        // Checked after each digit: for "256" the value goes 2, 25, 256 and fails at the last
        // digit, while "0000001" stays small and reads 1.
        value = value * 10 + static_cast<unsigned>(ch.unicode() - u'0');
        // Stop before a long run of digits can overflow.
        if (value > 255)
            return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::optional<std::array<std::uint8_t, 4>> ParseDottedAddress(QStringView text)
{
    const QList<QStringView> parts = text.split(u'.');
    // Empty parts are kept by the split, so "1..2.3" has four parts but fails on the empty one.
    if (parts.size() != 4)
        return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::optional<std::uint8_t> value = ReadAddressPart(parts[static_cast<qsizetype>(i)]);
        if (!value)
            return std::nullopt;
        bytes[i] = *value;
    }
    return bytes;
}

QString DottedAddressText(const std::array<std::uint8_t, 4> &bytes)
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

} // namespace vorlane
