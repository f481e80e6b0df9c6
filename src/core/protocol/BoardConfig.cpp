/*
 * Reads and writes the fields of the board's fixed-size configuration record by offset; every
 * accessor goes through byte and setByte, whose asserts bound each offset to the record in debug
 * builds.
 */
#include "BoardConfig.h"

#include "net/DottedAddress.h"

#include <QStringList>
#include <algorithm>
#include <cassert>

namespace vorlane {

std::optional<BoardConfig> BoardConfig::fromBytes(QByteArrayView raw)
{
    // Bytes past Size are ignored, so a longer message yields just its leading record.
    if (raw.size() < Size)
        return std::nullopt;
    BoardConfig record;
    std::copy_n(reinterpret_cast<const std::uint8_t *>(raw.data()), Size, record.m_bytes.begin());
    return record;
}

QByteArray BoardConfig::toBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), Size);
}

std::uint8_t BoardConfig::byte(int offset) const
{
    assert(offset >= 0 && offset < Size);
    return m_bytes[static_cast<std::size_t>(offset)];
}

void BoardConfig::setByte(int offset, std::uint8_t value)
{
    assert(offset >= 0 && offset < Size);
    m_bytes[static_cast<std::size_t>(offset)] = value;
}

std::uint16_t BoardConfig::u16(int offset) const
{
    // High byte first: bytes 1F 90 read 0x1F*256+0x90 = 8080, and setU16 splits 8080 back into the
    // same two bytes.
    return static_cast<std::uint16_t>(byte(offset) * 256 + byte(offset + 1));
}

void BoardConfig::setU16(int offset, std::uint16_t value)
{
    setByte(offset, static_cast<std::uint8_t>(value / 256));
    setByte(offset + 1, static_cast<std::uint8_t>(value % 256));
}

Ipv4Bytes BoardConfig::address(int offset) const
{
    return {byte(offset), byte(offset + 1), byte(offset + 2), byte(offset + 3)};
}

void BoardConfig::setAddress(int offset, const Ipv4Bytes &value)
{
    for (int i = 0; i < 4; ++i)
        setByte(offset + i, value[static_cast<std::size_t>(i)]);
}

QString BoardConfig::addressText(int offset) const
{
    return DottedAddressText(address(offset));
}

QByteArray BoardConfig::textBytes(int offset, int width) const
{
    assert(offset >= 0 && width >= 0 && offset + width <= Size);
    const auto first = m_bytes.begin() + offset;
    // Without a zero in the field the whole width is returned, as setTextBytes leaves it when
    // given width bytes or more.
    const auto end = std::find(first, first + width, std::uint8_t{0});
    return QByteArray(reinterpret_cast<const char *>(&*first), static_cast<int>(end - first));
}

void BoardConfig::setTextBytes(int offset, int width, QByteArrayView bytes)
{
    assert(offset >= 0 && width >= 0 && offset + width <= Size);
    // With width 8, "abc" is stored as a, b, c and five zeros; text longer than width is cut to
    // width with no zero after it.
    const auto count = std::min<qsizetype>(bytes.size(), width);
    for (int i = 0; i < width; ++i) {
        const auto value = i < count ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0};
        setByte(offset + i, value);
    }
}

MacBytes BoardConfig::mac() const
{
    MacBytes out{};
    for (int i = 0; i < 6; ++i)
        out[static_cast<std::size_t>(i)] = byte(Field::MAC + i);
    return out;
}

void BoardConfig::setMac(const MacBytes &mac)
{
    for (int i = 0; i < 6; ++i)
        setByte(Field::MAC + i, mac[static_cast<std::size_t>(i)]);
}

QString BoardConfig::macText() const
{
    QStringList parts;
    for (const std::uint8_t b : mac())
        parts << hexByteText(b);
    return parts.join(QLatin1Char(':'));
}

QString BoardConfig::versionText() const
{
    return QStringLiteral("%1.%2").arg(versionMajor()).arg(versionMinor());
}

bool BoardConfig::hasSerialConfigCode() const
{
    // False only when major is at most 1 and minor below 2: 1.1 and 0.0 lack the code, 1.2 and 2.0
    // have it.
    return !(versionMajor() <= 1 && versionMinor() < 2);
}

bool BoardConfig::hasTcpPassword() const
{
    // Likewise 2.0 and 1.0 lack the password, while 2.1, 1.5 and 3.0 have it.
    return !(versionMajor() <= 2 && versionMinor() < 1);
}

QString hexByteText(std::uint8_t value)
{
    // Width 2 with '0' padding, then uppercase: 255 gives "FF", 7 gives "07".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

int speedForCode(std::uint8_t code)
{
    // A linear search of the nine entries: code 244 gives 9600.
    for (const SpeedEntry &entry : SpeedTable) {
        if (entry.code == code)
            return entry.bitsPerSecond;
    }
    return SpeedTable.front().bitsPerSecond;
}

} // namespace vorlane
