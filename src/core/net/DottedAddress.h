#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace vorlane {

// One part of a typed IPv4 address: one or more ASCII digits, read in decimal (leading
// zeros allowed, "010" is 10), whose value is 0 to 255.
std::optional<std::uint8_t> ReadAddressPart(QStringView part);

// Exactly four such parts joined by "."; the four bytes a, b, c, d of a.b.c.d.
std::optional<std::array<std::uint8_t, 4>> ParseDottedAddress(QStringView text);

// a.b.c.d in decimal without leading zeros: C0 A8 00 07 reads 192.168.0.7.
QString DottedAddressText(const std::array<std::uint8_t, 4> &bytes);

// Whether text is such an address: the firmware command's check of txtIP, the ping window's
// of its target and the direct link's of its typed address.
inline bool IsDottedAddress(QStringView text)
{
    return ParseDottedAddress(text).has_value();
}

} // namespace vorlane
