#pragma once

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

} // namespace vorlane
