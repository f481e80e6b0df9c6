/*
 * Turns board option texts into a BoardSetup: the simulated board's configuration record plus the
 * faults it plays. applyBoardOption splits "key=value" at the first '=' and calls the handler for
 * that key, taken from a table built once on first use; a text without '=' is read as a bare fault
 * name. Options change the setup in the order they are given, so a later option overwrites an
 * earlier one on the same field. splitOptions cuts a comma list into such options, defaultRecord
 * gives the starting record for an address, and describeBoard writes a one-line summary of the
 * result.
 */
#include "BoardSetup.h"

#include "protocol/Messages.h"
#include "protocol/TextCodec.h"

#include <functional>
#include <map>

namespace vorlane::sim {
namespace {

using F = BoardConfig::Field;
using Error = std::optional<QString>;

// Accepts decimal, or hexadecimal after "0x" or "0X", up to max. For example, "0x1F" gives 31,
// while "256" with max 255 gives nullopt, as does "". Values past quint64 already fail inside
// toULongLong.
std::optional<quint64> parseNumber(const QString &text, quint64 max)
{
    bool ok = false;
    const quint64 value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                              ? text.mid(2).toULongLong(&ok, 16)
                              : text.toULongLong(&ok, 10);
    if (!ok || value > max)
        return std::nullopt;
    return value;
}

std::optional<Ipv4Bytes> parseAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    Ipv4Bytes out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto n = parseNumber(parts[static_cast<qsizetype>(i)], 255);
        if (!n)
            return std::nullopt;
        out[i] = static_cast<std::uint8_t>(*n);
    }
    return out;
}

// Reads size bytes of hexadecimal after removing ':', '-' and spaces, so "02:1A:0B:C4:00:FF" and
// "021A0BC400FF" both give six bytes. The digit count is checked first, so any count other than
// size * 2 fails before a character is looked at.
std::optional<QByteArray> parseHex(const QString &text, qsizetype size)
{
    QString digits = text;
    digits.remove(QLatin1Char(':')).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (digits.size() != size * 2)
        return std::nullopt;
    for (const QChar c : digits) {
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return std::nullopt;
    }
    // Every character has been checked as a hexadecimal digit and the count is even, so fromHex
    // yields exactly size bytes.
    return QByteArray::fromHex(digits.toLatin1());
}

// A named code or a plain number, e.g. parity=odd or parity=1.
std::optional<std::uint8_t> parseCode(const QString &text, const QStringList &names)
{
    // A name's code is its index in names, compared with the lowercased text, so the names
    // themselves must be lowercase: for parity, "Even" gives 2. Anything else is read as a number,
    // so parity=7 is accepted even though no name stands for it.
    const qsizetype named = names.indexOf(text.toLower());
    if (named >= 0)
        return static_cast<std::uint8_t>(named);
    const auto n = parseNumber(text, 255);
    if (!n)
        return std::nullopt;
    return static_cast<std::uint8_t>(*n);
}

// Each name sets one field of faults and leaves the rest as they were, so names add up across
// options. "awake" is the only name that turns something off, undoing "silent". "short" makes
// replies one byte shorter than MessageSize, and "fw-strict" alone has the same effect as
// fw-strict=0.
Error setFault(BoardFaults &faults, const QString &name)
{
    if (name == QLatin1String("silent"))
        faults.silent = true;
    else if (name == QLatin1String("awake"))
        faults.silent = false;
    else if (name == QLatin1String("twice"))
        faults.twice = true;
    else if (name == QLatin1String("split"))
        faults.split = true;
    else if (name == QLatin1String("short"))
        faults.replyLength = MessageSize - 1;
    else if (name == QLatin1String("long"))
        faults.replyLength = 200;
    else if (name == QLatin1String("foreign-setc"))
        faults.foreignSetc = true;
    else if (name == QLatin1String("keep-open"))
        faults.keepOpen = true;
    else if (name == QLatin1String("refuse-fw"))
        faults.refuseFirmware = true;
    else if (name == QLatin1String("fw-hold"))
        faults.firmwareHold = true;
    else if (name == QLatin1String("fw-strict"))
        faults.firmwareAfterFirsMs = 0;
    else
        return QStringLiteral("unknown fault \"%1\"").arg(name);
    return std::nullopt;
}

// Maps each option key to the function that parses its value into the setup. A handler returns an
// error text, or nullopt once it has written the value.
struct Handlers
{
    using Handler = std::function<Error(BoardSetup &, const QString &)>;
    std::map<QString, Handler> byKey;
};

// This and the factories below capture a record offset or a BoardFaults member and return a
// handler that parses the value and writes it there, so fields of one kind share one parser and
// one error message.
Handlers::Handler addressField(int offset)
{
    return [offset](BoardSetup &setup, const QString &value) -> Error {
        const auto address = parseAddress(value);
        if (!address)
            return QStringLiteral("not a dotted IPv4 address: %1").arg(value);
        setup.record.setAddress(offset, *address);
        return std::nullopt;
    };
}

Handlers::Handler u16Field(int offset)
{
    return [offset](BoardSetup &setup, const QString &value) -> Error {
        const auto n = parseNumber(value, 65535);
        if (!n)
            return QStringLiteral("not a number from 0 to 65535: %1").arg(value);
        setup.record.setU16(offset, static_cast<std::uint16_t>(*n));
        return std::nullopt;
    };
}

Handlers::Handler byteField(int offset, QStringList names = {})
{
    return [offset, names](BoardSetup &setup, const QString &value) -> Error {
        const auto code = parseCode(value, names);
        if (!code)
            return QStringLiteral("not a byte value%1: %2")
                .arg(names.isEmpty() ? QString()
                                     : QStringLiteral(" or one of ") + names.join(QLatin1Char('|')),
                     value);
        setup.record.setByte(offset, *code);
        return std::nullopt;
    };
}

// TextCodec::encode may fail on some characters, and the encoded bytes must fit in width;
// setTextBytes then writes them into the field of width bytes.
Handlers::Handler textField(int offset, int width)
{
    return [offset, width](BoardSetup &setup, const QString &value) -> Error {
        const auto bytes = TextCodec::encode(value);
        if (!bytes)
            return QStringLiteral("text has characters outside Windows-1252: %1").arg(value);
        if (bytes->size() > width)
            return QStringLiteral("text longer than %1 characters: %2").arg(width).arg(value);
        setup.record.setTextBytes(offset, width, *bytes);
        return std::nullopt;
    };
}

// A text field's raw bytes, for texts that the code page would not give: controls, bytes
// after the terminating zero.
Handlers::Handler textHexField(int offset, int width)
{
    // The length is checked on the raw value before parseHex sees it: an even number of
    // characters, at most width * 2. For example, "0D0A00" gives three bytes, a carriage return, a
    // line feed and a zero.
    return [offset, width](BoardSetup &setup, const QString &value) -> Error {
        const auto bytes = value.size() % 2 == 0 && value.size() <= width * 2
                               ? parseHex(value, value.size() / 2)
                               : std::nullopt;
        if (!bytes)
            return QStringLiteral("not at most %1 bytes in hexadecimal: %2").arg(width).arg(value);
        setup.record.setTextBytes(offset, width, *bytes);
        return std::nullopt;
    };
}

// Works for an integer member of BoardFaults of any type: the value, 0 to max, is cast to the
// member's type T. For example, "length=200" stores 200 in replyLength.
template <typename T> Handlers::Handler intFault(T BoardFaults::*member, quint64 max)
{
    return [member, max](BoardSetup &setup, const QString &value) -> Error {
        const auto n = parseNumber(value, max);
        if (!n)
            return QStringLiteral("not a number from 0 to %1: %2").arg(max).arg(value);
        setup.faults.*member = static_cast<T>(*n);
        return std::nullopt;
    };
}

// Seconds, decimals allowed, kept as milliseconds.
Handlers::Handler secondsFault(int BoardFaults::*member)
{
    // Seconds are multiplied by 1000 and truncated, so "1.5" gives 1500 ms and "0.0004" gives 0.
    // The cap of 3600 s keeps the result at no more than 3600000, within int.
    return [member](BoardSetup &setup, const QString &value) -> Error {
        bool ok = false;
        const double seconds = value.toDouble(&ok);
        if (!ok || seconds < 0 || seconds > 3600)
            return QStringLiteral("not a number of seconds, 0 to 3600: %1").arg(value);
        setup.faults.*member = static_cast<int>(seconds * 1000);
        return std::nullopt;
    };
}

const Handlers &handlers()
{
    // A function-local static, so the table is built once, on the first call, and every later call
    // shares it.
    static const Handlers table = [] {
        Handlers h;
        auto &k = h.byKey;
        // Record fields.
        k[QStringLiteral("mac")] = [](BoardSetup &setup, const QString &value) -> Error {
            // The MAC takes six bytes through parseHex, so the separators ':', '-' and space are
            // all allowed.
            const auto bytes = parseHex(value, 6);
            if (!bytes)
                return QStringLiteral("not a MAC address like 02:1A:0B:C4:00:FF: %1").arg(value);
            MacBytes mac{};
            for (std::size_t i = 0; i < 6; ++i)
                mac[i] = static_cast<std::uint8_t>(bytes->at(static_cast<qsizetype>(i)));
            setup.record.setMac(mac);
            return std::nullopt;
        };
        // Codes follow the names' positions: client is 0, mixed is 1, server is 2.
        k[QStringLiteral("mode")] =
            byteField(F::ClientMode, {QStringLiteral("client"), QStringLiteral("mixed"),
                                      QStringLiteral("server")});
        k[QStringLiteral("ip")] = addressField(F::IP);
        k[QStringLiteral("subnet")] = addressField(F::Subnet);
        k[QStringLiteral("gw")] = addressField(F::GW);
        k[QStringLiteral("port")] = u16Field(F::Port);
        k[QStringLiteral("server-ip")] = addressField(F::ServerIP);
        k[QStringLiteral("server-port")] = u16Field(F::ServerPort);
        // Only a bit rate listed in SpeedTable is accepted, and it is written as that entry's
        // code; other rates and non-numbers fail. speed-code, by contrast, writes any byte from 0
        // to 255.
        k[QStringLiteral("speed")] = [](BoardSetup &setup, const QString &value) -> Error {
            bool ok = false;
            const int bps = value.toInt(&ok);
            for (const SpeedEntry &entry : SpeedTable) {
                if (ok && entry.bitsPerSecond == bps) {
                    setup.record.setByte(F::Speed, entry.code);
                    return std::nullopt;
                }
            }
            return QStringLiteral("not a speed of the table (1200 ... 230400): %1").arg(value);
        };
        k[QStringLiteral("speed-code")] = byteField(F::Speed);
        k[QStringLiteral("data-bits")] = byteField(F::DataBits);
        k[QStringLiteral("parity")] = byteField(
            F::Parity, {QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even")});
        k[QStringLiteral("stop-bits")] = byteField(F::StopBits);
        k[QStringLiteral("flow")] = byteField(
            F::Flow, {QStringLiteral("none"), QStringLiteral("xon"), QStringLiteral("cts")});
        k[QStringLiteral("dchar")] = [](BoardSetup &setup, const QString &value) -> Error {
            const auto bytes = parseHex(value, 1);
            if (!bytes)
                return QStringLiteral("not two hexadecimal digits: %1").arg(value);
            setup.record.setByte(F::DChar, static_cast<std::uint8_t>(bytes->at(0)));
            return std::nullopt;
        };
        k[QStringLiteral("dsize")] = u16Field(F::DSize);
        k[QStringLiteral("dtime")] = u16Field(F::DTime);
        k[QStringLiteral("itime")] = u16Field(F::ITime);
        // The byte is stored inverted: debug=on writes 0 to DebugOff and debug=off writes 1.
        k[QStringLiteral("debug")] = [](BoardSetup &setup, const QString &value) -> Error {
            if (value != QLatin1String("on") && value != QLatin1String("off"))
                return QStringLiteral("debug is on or off: %1").arg(value);
            setup.record.setByte(F::DebugOff, value == QLatin1String("on") ? 0 : 1);
            return std::nullopt;
        };
        k[QStringLiteral("debug-off")] = byteField(F::DebugOff);
        // Major and minor go into two consecutive bytes starting at Version, so "1.2" writes 1 and
        // then 2.
        k[QStringLiteral("version")] = [](BoardSetup &setup, const QString &value) -> Error {
            const QStringList parts = value.split(QLatin1Char('.'));
            const auto major = parts.size() == 2 ? parseNumber(parts[0], 255) : std::nullopt;
            const auto minor = parts.size() == 2 ? parseNumber(parts[1], 255) : std::nullopt;
            if (!major || !minor)
                return QStringLiteral("version is MAJOR.MINOR, e.g. 1.2: %1").arg(value);
            setup.record.setByte(F::Version, static_cast<std::uint8_t>(*major));
            setup.record.setByte(F::Version + 1, static_cast<std::uint8_t>(*minor));
            return std::nullopt;
        };
        k[QStringLiteral("ip-method")] =
            byteField(F::IPMethod,
                      {QStringLiteral("static"), QStringLiteral("dhcp"), QStringLiteral("pppoe")});
        // A byteField given no names takes only numbers from 0 to 255, in decimal or 0x
        // hexadecimal.
        k[QStringLiteral("udp-mode")] = byteField(F::UDPMode);
        k[QStringLiteral("connect")] = byteField(F::Connect);
        k[QStringLiteral("dns")] = byteField(F::DNSEnable);
        k[QStringLiteral("dns-ip")] = addressField(F::DNSServerIP);
        k[QStringLiteral("domain")] = textField(F::ServerDomain, BoardConfig::ServerDomainWidth);
        k[QStringLiteral("scfg")] = byteField(F::SCfgEnable);
        k[QStringLiteral("scfg-code")] = [](BoardSetup &setup, const QString &value) -> Error {
            const auto bytes = parseHex(value, 3);
            if (!bytes)
                return QStringLiteral("not six hexadecimal digits: %1").arg(value);
            for (int i = 0; i < 3; ++i)
                setup.record.setByte(F::SCfgCode + i, static_cast<std::uint8_t>(bytes->at(i)));
            return std::nullopt;
        };
        k[QStringLiteral("pppoe-id")] = textField(F::PPPoEID, BoardConfig::PPPoEIDWidth);
        k[QStringLiteral("pppoe-pass")] = textField(F::PPPoEPass, BoardConfig::PPPoEPassWidth);
        k[QStringLiteral("tcp-pass-enable")] = byteField(F::TCPPassEnable);
        k[QStringLiteral("tcp-pass")] = textField(F::TCPPass, BoardConfig::TCPPassWidth);
        k[QStringLiteral("domain-hex")] =
            textHexField(F::ServerDomain, BoardConfig::ServerDomainWidth);
        k[QStringLiteral("pppoe-id-hex")] = textHexField(F::PPPoEID, BoardConfig::PPPoEIDWidth);
        k[QStringLiteral("pppoe-pass-hex")] =
            textHexField(F::PPPoEPass, BoardConfig::PPPoEPassWidth);
        k[QStringLiteral("tcp-pass-hex")] = textHexField(F::TCPPass, BoardConfig::TCPPassWidth);
        // Writes any single byte of the record, with an offset from 0 to BoardConfig::Size - 1 and
        // a value from 0 to 255, e.g. "byte=103:7".
        k[QStringLiteral("byte")] = [](BoardSetup &setup, const QString &value) -> Error {
            const QStringList parts = value.split(QLatin1Char(':'));
            const auto offset =
                parts.size() == 2 ? parseNumber(parts[0], BoardConfig::Size - 1) : std::nullopt;
            const auto byte = parts.size() == 2 ? parseNumber(parts[1], 255) : std::nullopt;
            if (!offset || !byte)
                return QStringLiteral("byte is OFFSET:VALUE, offset 0 to 158: %1").arg(value);
            setup.record.setByte(static_cast<int>(*offset), static_cast<std::uint8_t>(*byte));
            return std::nullopt;
        };
        // Replaces the whole record. parseHex has already made sure there are exactly
        // BoardConfig::Size bytes before the result of fromBytes is dereferenced.
        k[QStringLiteral("record")] = [](BoardSetup &setup, const QString &value) -> Error {
            const auto bytes = parseHex(value, BoardConfig::Size);
            if (!bytes)
                return QStringLiteral("record is 318 hexadecimal digits");
            setup.record = *BoardConfig::fromBytes(*bytes);
            return std::nullopt;
        };
        // Behaviour.
        k[QStringLiteral("fault")] = [](BoardSetup &setup, const QString &value) -> Error {
            // Several names joined by '+', e.g. "fault=silent+twice". The names before an unknown
            // one are already set when the error returns.
            for (const QString &name : value.split(QLatin1Char('+'))) {
                if (const Error error = setFault(setup.faults, name))
                    return error;
            }
            return std::nullopt;
        };
        k[QStringLiteral("delay")] = intFault(&BoardFaults::delayMs, 600000);
        k[QStringLiteral("length")] = intFault(&BoardFaults::replyLength, 65000);
        k[QStringLiteral("split-at")] = intFault(&BoardFaults::splitAt, 65000);
        k[QStringLiteral("split-pause")] = intFault(&BoardFaults::splitPauseMs, 600000);
        k[QStringLiteral("fw-strict")] = intFault(&BoardFaults::firmwareAfterFirsMs, 600000);
        // byte103 and tag are optionals in BoardFaults; giving them a value is what makes
        // describeBoard list them.
        k[QStringLiteral("byte103")] = [](BoardSetup &setup, const QString &value) -> Error {
            const auto n = parseNumber(value, 255);
            if (!n)
                return QStringLiteral("byte103 is a byte value: %1").arg(value);
            setup.faults.byte103 = static_cast<std::uint8_t>(*n);
            return std::nullopt;
        };
        k[QStringLiteral("tag")] = [](BoardSetup &setup, const QString &value) -> Error {
            if (value.size() != TagSize)
                return QStringLiteral("tag is four characters: %1").arg(value);
            setup.faults.replyTag = value.toLatin1();
            return std::nullopt;
        };
        // fw-close-after and fw-reset-after write the same count and differ only in firmwareReset,
        // so whichever of the two comes last decides between a close and a reset.
        k[QStringLiteral("fw-close-after")] = [](BoardSetup &setup, const QString &value) -> Error {
            const auto n = parseNumber(value, 0xFFFFFFFFull);
            if (!n)
                return QStringLiteral("fw-close-after is a byte count: %1").arg(value);
            setup.faults.firmwareCloseAfter = static_cast<qint64>(*n);
            setup.faults.firmwareReset = false;
            return std::nullopt;
        };
        k[QStringLiteral("fw-reset-after")] = [](BoardSetup &setup, const QString &value) -> Error {
            const auto n = parseNumber(value, 0xFFFFFFFFull);
            if (!n)
                return QStringLiteral("fw-reset-after is a byte count: %1").arg(value);
            setup.faults.firmwareCloseAfter = static_cast<qint64>(*n);
            setup.faults.firmwareReset = true;
            return std::nullopt;
        };
        k[QStringLiteral("setc-skip")] = intFault(&BoardFaults::settSkip, 1000000);
        k[QStringLiteral("setc-stale")] = intFault(&BoardFaults::settStale, 1000000);
        k[QStringLiteral("reboot")] = secondsFault(&BoardFaults::rebootMs);
        k[QStringLiteral("reboot-after")] = secondsFault(&BoardFaults::rebootAfterMs);
        // Packed as major * 256 + minor, so "2.2" gives 514 (0x0202); describeBoard unpacks it the
        // same way.
        k[QStringLiteral("reboot-version")] = [](BoardSetup &setup, const QString &value) -> Error {
            const QStringList parts = value.split(QLatin1Char('.'));
            const auto major = parts.size() == 2 ? parseNumber(parts[0], 255) : std::nullopt;
            const auto minor = parts.size() == 2 ? parseNumber(parts[1], 255) : std::nullopt;
            if (!major || !minor)
                return QStringLiteral("reboot-version is MAJOR.MINOR, e.g. 2.2: %1").arg(value);
            setup.faults.rebootVersion = static_cast<std::uint16_t>(*major << 8 | *minor);
            return std::nullopt;
        };
        // An optional trailing '%' is dropped, so "drop=50" and "drop=50%" both store 50.
        k[QStringLiteral("drop")] = [](BoardSetup &setup, const QString &value) -> Error {
            QString number = value;
            if (number.endsWith(QLatin1Char('%')))
                number.chop(1);
            const auto n = parseNumber(number, 100);
            if (!n)
                return QStringLiteral("drop is a percentage, 0 to 100: %1").arg(value);
            setup.faults.dropPercent = static_cast<int>(*n);
            return std::nullopt;
        };
        // colon > 0 needs at least one character before the colon; otherwise ok stays false and
        // the value is rejected, as "at=:silent" is. Seconds become milliseconds by truncation, so
        // "1.5:silent" keeps 1500 ms.
        k[QStringLiteral("at")] = [](BoardSetup &setup, const QString &value) -> Error {
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            bool ok = false;
            const double seconds = colon > 0 ? value.left(colon).toDouble(&ok) : 0;
            if (!ok || seconds < 0 || seconds > 3600)
                return QStringLiteral("at is S:OPTION, S seconds from 0 to 3600: %1").arg(value);
            const QString option = value.mid(colon + 1);
            // Checked now on a copy, so that a mistake shows at the start.
            BoardSetup trial = setup;
            if (option.startsWith(QLatin1String("at=")))
                return QStringLiteral("at cannot hold another at: %1").arg(value);
            if (const Error error = applyBoardOption(trial, option))
                return error;
            // The option is kept as text in faults.later, in the order given, together with its
            // time in milliseconds; only the trial copy has had it applied so far.
            setup.faults.later.append({static_cast<int>(seconds * 1000), option});
            return std::nullopt;
        };
        // Decides whether the times in faults.later count from "ready" or from the first
        // "request"; describeBoard mentions this only when later holds entries.
        k[QStringLiteral("at-start")] = [](BoardSetup &setup, const QString &value) -> Error {
            if (value != QLatin1String("ready") && value != QLatin1String("request"))
                return QStringLiteral("at-start is ready or request: %1").arg(value);
            setup.faults.laterFromFirstRequest = value == QLatin1String("request");
            return std::nullopt;
        };
        // replyBroadcast stays unset until this option sets it, and describeBoard names it only
        // then.
        k[QStringLiteral("reply")] = [](BoardSetup &setup, const QString &value) -> Error {
            if (value != QLatin1String("broadcast") && value != QLatin1String("unicast"))
                return QStringLiteral("reply is broadcast or unicast: %1").arg(value);
            setup.faults.replyBroadcast = value == QLatin1String("broadcast");
            return std::nullopt;
        };
        return h;
    }();
    return table;
}

} // namespace

BoardConfig defaultRecord(const QHostAddress &address)
{
    const quint32 ip = address.toIPv4Address();
    // Octet 0 is the most significant byte, which is the first number of the dotted form.
    const auto octet = [ip](int i) {
        return static_cast<std::uint8_t>((ip >> (24 - 8 * i)) & 0xFF);
    };
    BoardConfig record;
    record.setMac({0x02, 0x00, octet(0), octet(1), octet(2), octet(3)});
    // 2 is the "server" code of the mode option, DebugOff 1 means debug=off, and the version is
    // 2.1.
    record.setByte(F::ClientMode, 2);
    record.setAddress(F::IP, {octet(0), octet(1), octet(2), octet(3)});
    record.setAddress(F::Subnet, {255, 255, 255, 0});
    record.setAddress(F::GW, {octet(0), octet(1), octet(2), 1});
    record.setU16(F::Port, 4001);
    record.setAddress(F::ServerIP, {octet(0), octet(1), octet(2), 1});
    record.setU16(F::ServerPort, 4001);
    record.setByte(F::Speed, 244); // 9600 bit/s
    record.setByte(F::DataBits, 8);
    record.setByte(F::Parity, 0);
    record.setByte(F::StopBits, 1);
    record.setByte(F::Flow, 0);
    record.setByte(F::DChar, 0x0D);
    record.setU16(F::DSize, 512);
    record.setU16(F::DTime, 20);
    record.setU16(F::ITime, 60);
    record.setByte(F::DebugOff, 1);
    record.setByte(F::Version, 2);
    record.setByte(F::Version + 1, 1);
    return record;
}

std::optional<QString> applyBoardOption(BoardSetup &setup, const QString &option)
{
    // Only the first '=' splits, so the value may contain more of them: "at=1:port=2001" has the
    // key "at" and the value "1:port=2001".
    const qsizetype eq = option.indexOf(QLatin1Char('='));
    if (eq < 0)
        return setFault(setup.faults, option); // a bare fault name
    const QString key = option.left(eq);
    const auto &table = handlers().byKey;
    const auto it = table.find(key);
    if (it == table.end())
        return QStringLiteral("unknown board option \"%1\"").arg(key);
    // A handler's error gets the key in front, e.g. "port: not a number from 0 to 65535: 70000". A
    // failing handler may already have changed setup, as fault does.
    if (const Error error = it->second(setup, option.mid(eq + 1)))
        return QStringLiteral("%1: %2").arg(key, *error);
    return std::nullopt;
}

// Splits at commas, with "\," giving a literal comma inside an option; any other backslash stays
// as it is.
QStringList splitOptions(const QString &text)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size() &&
            text[i + 1] == QLatin1Char(',')) {
            current += QLatin1Char(',');
            ++i;
        } else if (text[i] == QLatin1Char(',')) {
            out << current;
            current.clear();
        } else {
            current += text[i];
        }
    }
    out << current;
    out.removeAll(QString());
    return out;
}

// Lists a fault only when its field is set: flags that are true, counts above 0, times of 0 or
// more, and optionals that hold a value. The result is the address, the MAC, the version and the
// faults joined by commas, or "no faults".
QString describeBoard(const BoardSetup &setup)
{
    const BoardFaults &f = setup.faults;
    QStringList faults;
    if (f.silent)
        faults << QStringLiteral("silent");
    if (f.twice)
        faults << QStringLiteral("twice");
    if (f.split)
        faults << QStringLiteral("split at %1 after %2 ms").arg(f.splitAt).arg(f.splitPauseMs);
    if (f.delayMs > 0)
        faults << QStringLiteral("delay %1 ms").arg(f.delayMs);
    if (f.replyLength != MessageSize)
        faults << QStringLiteral("%1-byte replies").arg(f.replyLength);
    if (f.byte103)
        faults << QStringLiteral("byte 103 = %1").arg(*f.byte103);
    if (f.replyTag)
        faults << QStringLiteral("tag %1").arg(QString::fromLatin1(*f.replyTag));
    if (f.foreignSetc)
        faults << QStringLiteral("foreign-setc");
    if (f.keepOpen)
        faults << QStringLiteral("keep-open");
    if (f.refuseFirmware)
        faults << QStringLiteral("refuses firmware");
    if (f.firmwareAfterFirsMs >= 0)
        faults << QStringLiteral("firmware port open %1 ms after FIRS").arg(f.firmwareAfterFirsMs);
    if (f.firmwareCloseAfter >= 0)
        faults << QStringLiteral("firmware %1 after %2 bytes")
                      .arg(f.firmwareReset ? QStringLiteral("reset") : QStringLiteral("closed"))
                      .arg(f.firmwareCloseAfter);
    if (f.firmwareHold)
        faults << QStringLiteral("firmware never closed");
    if (f.settSkip > 0)
        faults << QStringLiteral("first %1 SETT lost").arg(f.settSkip);
    if (f.settStale > 0)
        faults << QStringLiteral("next %1 SETT answered stale").arg(f.settStale);
    if (f.rebootMs >= 0)
        faults << QStringLiteral("reboot of %1 ms, %2 ms after firmware")
                      .arg(f.rebootMs)
                      .arg(f.rebootAfterMs);
    if (f.dropPercent > 0)
        faults << QStringLiteral("%1 % of UDP replies lost").arg(f.dropPercent);
    for (const auto &[ms, option] : f.later)
        faults << QStringLiteral("%1 after %2 ms").arg(option).arg(ms);
    if (f.laterFromFirstRequest && !f.later.isEmpty())
        faults << QStringLiteral("at= from the first request");
    if (f.rebootVersion)
        faults << QStringLiteral("version %1.%2 after firmware")
                      .arg(*f.rebootVersion >> 8)
                      .arg(*f.rebootVersion & 0xFF);
    if (f.replyBroadcast)
        faults << (*f.replyBroadcast ? QStringLiteral("replies by broadcast")
                                     : QStringLiteral("replies by unicast"));
    return QStringLiteral("%1  MAC %2  version %3  %4")
        .arg(setup.address.toString(), setup.record.macText(), setup.record.versionText(),
             faults.isEmpty() ? QStringLiteral("no faults") : faults.join(QStringLiteral(", ")));
}

} // namespace vorlane::sim
