/*
 * Turns the text of settings boxes into record field values, and field values back into text.
 * Every number goes through readDigits, which accepts plain digits only and checks its limit digit
 * by digit. readAddress splits a dotted address into four parts and tells apart the box's own
 * failures from a part that is not a signed 16-bit number. readHexByte and readText handle the
 * single-byte and text fields, and decimalText and fieldText give the display forms.
 */
#include "FieldReaders.h"

#include "protocol/TextCodec.h"

#include <QStringList>

namespace vorlane {
namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Returns -1 for anything that is not a hexadecimal digit, which readHexByte takes as a refusal.
int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - u'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - u'A' + 10;
    return -1;
}

// Plain digits up to limit; nullopt when the text is not such a number or goes past limit.
// Stops accumulating as soon as the limit is passed, so long runs of digits cannot overflow.
std::optional<std::int32_t> readDigits(QStringView digits, std::int32_t limit)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::int32_t value = 0;
    for (const QChar c : digits) {
        if (!isDigit(c))
            return std::nullopt;
        // value never exceeds limit before this step, and the largest limit passed here is 65535,
        // so 65535 * 10 + 9 = 655359 fits in 32 bits.
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

// One part of an address: an optional minus sign and digits, within -32768..32767.
std::optional<std::int32_t> readAddressPart(QStringView part)
{
    // "-0" reads as 0 and is accepted; "-1" reads as -1 and is refused at the byte range check;
    // "-40000" goes past 32768 and gives nullopt.
    if (part.startsWith(QLatin1Char('-'))) {
        const auto magnitude = readDigits(part.mid(1), 32768);
        if (!magnitude)
            return std::nullopt;
        return -*magnitude;
    }
    return readDigits(part, 32767);
}

} // namespace

AddressReading readAddress(const QString &text)
{
    AddressReading reading;
    if (text.isEmpty())
        return reading; // no parts at all
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return reading;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            return reading;
        const auto value = readAddressPart(parts[i]);
        if (!value) {
            reading.status = AddressStatus::General;
            return reading;
        }
        if (*value < 0 || *value > 255)
            return reading;
        // Bytes are filled in order, so an early return leaves the earlier parts set, with status
        // not Ok.
        reading.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*value);
    }
    reading.status = AddressStatus::Ok;
    return reading;
}

std::optional<std::uint16_t> readNumber16(const QString &text, std::uint16_t max)
{
    // No sign, blanks or prefix are accepted: "+5" and " 5" both give nullopt.
    const auto value = readDigits(text, max);
    if (!value)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

std::optional<std::uint8_t> readHexByte(const QString &text)
{
    // "f" gives 15 and "FF" gives 255; "", "100" and "0x" give nullopt.
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        const int digit = hexValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

std::optional<QByteArray> readText(const QString &text, int width)
{
    if (text.isEmpty())
        return std::nullopt;
    // Encoding gives one byte per character, so width limits the character count too; a character
    // outside the code page makes encode fail.
    auto bytes = TextCodec::encode(text);
    if (!bytes || bytes->size() > width)
        return std::nullopt;
    return bytes;
}

QString decimalText(std::uint16_t value)
{
    return QString::number(value);
}

QString fieldText(const BoardConfig &record, int offset, int width)
{
    return TextCodec::decode(record.textBytes(offset, width));
}

} // namespace vorlane
