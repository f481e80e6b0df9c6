#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <variant>

namespace vorlane {

// A run of IPv4 addresses, first to last, both included, as 32-bit numbers.
struct AddressRange
{
    quint32 first = 0;
    quint32 last = 0;

    quint64 size() const { return quint64(last) - first + 1; }
    // "10.0.0.1-10.0.0.254".
    QString text() const;

    friend bool operator==(const AddressRange &, const AddressRange &) = default;
};

// A sweep larger than a /16 would take minutes and reach far beyond one plant.
inline constexpr quint64 MaxRangeAddresses = 65536;

// "A.B.C.D/N" (the hosts of that network: without its network and broadcast addresses up to
// a /30; any host bits are ignored) or "FIRST-LAST". The range, or the message that refuses
// it (without the text's own name): not a range, last before first, larger than a /16.
std::variant<AddressRange, QString> parseAddressRange(QStringView text);

// The ranges in ascending order, overlapping and adjoining ones joined: each address once.
QList<AddressRange> mergeRanges(QList<AddressRange> ranges);
quint64 addressCount(const QList<AddressRange> &ranges);

} // namespace vorlane
