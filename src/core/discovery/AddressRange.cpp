/*
 * Parses and combines IPv4 address ranges for a discovery sweep. Text becomes an AddressRange of
 * 32-bit numbers, either from CIDR notation or a FIRST-LAST pair, and any range above
 * MaxRangeAddresses is refused with a message. mergeRanges sorts and joins ranges so that
 * addressCount, over its result, counts each address once.
 */
#include "AddressRange.h"

#include "net/DottedAddress.h"

#include <QHostAddress>
#include <algorithm>
#include <optional>

namespace vorlane {
namespace {

std::optional<quint32> addressNumber(QStringView text)
{
    const auto bytes = ParseDottedAddress(text.trimmed());
    if (!bytes)
        return std::nullopt;
    return quint32((*bytes)[0]) << 24 | quint32((*bytes)[1]) << 16 | quint32((*bytes)[2]) << 8 |
           (*bytes)[3];
}

QString notARange(QStringView text)
{
    return QStringLiteral("não é uma faixa como 192.168.0.0/24 ou 192.168.0.1-192.168.0.50: "
                          "\"%1\"")
        .arg(text);
}

QString tooLarge(QStringView text)
{
    return QStringLiteral("faixa maior que uma /16 (%1 endereços): \"%2\"")
        .arg(MaxRangeAddresses)
        .arg(text);
}

std::variant<AddressRange, QString> cidrRange(QStringView text, qsizetype slash)
{
    const std::optional<quint32> address = addressNumber(text.left(slash));
    const QStringView lengthText = text.mid(slash + 1).trimmed();
    // Only digits are allowed, so "+8", "-1" or an empty length are refused before toInt reads
    // them.
    bool ok = !lengthText.isEmpty() && std::all_of(lengthText.begin(), lengthText.end(),
                                                   [](QChar c) { return c.isDigit(); });
    const int length = ok ? lengthText.toInt(&ok) : -1;
    if (!address || !ok || length < 0 || length > 32)
        return notARange(text);
    // The shift is done in 64 bits, so /0 gives 2^32 and is refused as too large instead of
    // overflowing; /16 gives exactly 65536 and is allowed.
    const quint64 span = quint64(1) << (32 - length);
    if (span > MaxRangeAddresses)
        return tooLarge(text);
    const quint32 network = *address & ~quint32(span - 1);
    AddressRange range{network, quint32(network + (span - 1))};
    // A network's first and last addresses name no host; a /31 or /32 has no such pair.
    if (span >= 4) {
        ++range.first;
        --range.last;
    }
    return range;
}

} // namespace

QString AddressRange::text() const
{
    return QHostAddress(first).toString() + QLatin1Char('-') + QHostAddress(last).toString();
}

std::variant<AddressRange, QString> parseAddressRange(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // A slash anywhere means CIDR notation, checked before any dash.
    if (const qsizetype slash = trimmed.indexOf(u'/'); slash >= 0)
        return cidrRange(trimmed, slash);
    const qsizetype dash = trimmed.indexOf(u'-');
    const std::optional<quint32> first = addressNumber(dash < 0 ? trimmed : trimmed.left(dash));
    // Without a dash one address is a range of one, first equal to last.
    const std::optional<quint32> last = dash < 0 ? first : addressNumber(trimmed.mid(dash + 1));
    if (!first || !last)
        return notARange(trimmed);
    if (*last < *first)
        return QStringLiteral("o último endereço vem antes do primeiro: \"%1\"").arg(trimmed);
    const AddressRange range{*first, *last};
    if (range.size() > MaxRangeAddresses)
        return tooLarge(trimmed);
    return range;
}

QList<AddressRange> mergeRanges(QList<AddressRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(),
              [](const AddressRange &a, const AddressRange &b) { return a.first < b.first; });
    QList<AddressRange> merged;
    for (const AddressRange &range : std::as_const(ranges)) {
        // Adding 1 in 64 bits joins adjoining ranges such as .1-.5 and .6-.9 without overflowing
        // when last is 255.255.255.255.
        if (!merged.isEmpty() && quint64(range.first) <= quint64(merged.back().last) + 1)
            merged.back().last = std::max(merged.back().last, range.last);
        else
            merged.append(range);
    }
    return merged;
}

quint64 addressCount(const QList<AddressRange> &ranges)
{
    // Overlapping ranges count their shared addresses twice unless mergeRanges joined them first.
    quint64 count = 0;
    for (const AddressRange &range : ranges)
        count += range.size();
    return count;
}

} // namespace vorlane
