#pragma once

#include "protocol/BoardConfig.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace vorlane {

// How the settings boxes are read back into record fields, and how fields are shown in them.
// A box holds what the user typed or pasted; the key filters never look at the whole text,
// so every reading checks the text itself.

enum class AddressStatus
{
    Ok,
    // The box's own check failed: not four parts, an empty part, a part below 0 or above 255.
    BoxInvalid,
    // A part is not a number in the signed 16-bit range: the general message of the write.
    General,
};

struct AddressReading
{
    AddressStatus status = AddressStatus::BoxInvalid;
    Ipv4Bytes bytes{};
};

// A dotted address a.b.c.d. The parts are read in order and the first bad one decides.
AddressReading readAddress(const QString &text);

// A decimal whole number of plain digits in 0..max; nullopt for an empty text, anything that
// is not a number, or a value out of range.
std::optional<std::uint16_t> readNumber16(const QString &text, std::uint16_t max = 65535);

// The packing size: a 16-bit field, but boards accept at most 32767.
inline constexpr std::uint16_t DSizeMax = 32767;

// One or two hexadecimal digits in either case.
std::optional<std::uint8_t> readHexByte(const QString &text);

// A text field of width bytes, one byte per character in the record's code page. Fails for
// an empty text, more than width bytes, or a character that the code page cannot hold.
std::optional<QByteArray> readText(const QString &text, int width);

// Forms of display.
QString decimalText(std::uint16_t value);
// A text field up to its first zero byte, decoded from the record's code page.
QString fieldText(const BoardConfig &record, int offset, int width);

} // namespace vorlane
