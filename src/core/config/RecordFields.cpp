/*
 * Maps each named field of a board record to its bytes, and converts those bytes to and from the
 * JSON values of configuration files and the text people see. The Fields table gives, in record
 * order, each field's name, offset and kind, and where needed a text width, choice names, secrecy
 * and a flag reading. recordFieldSize gives each kind's byte span. fieldFromJson dispatches by
 * kind to readers that check a JSON value, write its bytes into the record and return a problem
 * text or nullopt. fieldToJson produces the forms those readers accept back, and fieldDisplayText
 * formats values for people.
 */
#include "RecordFields.h"

#include "NameMatch.h"
#include "discovery/BoardCaptions.h"
#include "editor/FieldReaders.h"
#include "protocol/RecordChoices.h"
#include "protocol/TextCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>

namespace vorlane {
namespace {

using B = BoardConfig;
using F = BoardConfig::Field;
using K = RecordField::Kind;

// A number in a file's Speed is a listed speed or a raw code; no speed may be both.
static_assert(std::all_of(SpeedTable.begin(), SpeedTable.end(),
                          [](const SpeedEntry &entry) { return entry.bitsPerSecond > 255; }));

// Turns a BoardConfig member reading into a free function the table can store as a field's flag
// reading.
template <bool (BoardConfig::*reading)() const> bool flag(const BoardConfig &record)
{
    return (record.*reading)();
}

// DebugOff reads as on when debug output is off, the inverse of debugOutputOn.
bool debugOff(const BoardConfig &record)
{
    return !record.debugOutputOn();
}

// The entry order is the record order that recordChanges, differingFields and recordFieldAt
// follow. Positional members after the kind are width, choices, secret and flag reading, so
// PPPoEPass and TCPPass are the secret ones.
const std::array<RecordField, 31> Fields{{
    {"MAC", F::MAC, K::Mac},
    {"ClientMode", F::ClientMode, K::Choice, 0, clientModeNames()},
    {"IP", F::IP, K::Address},
    {"Subnet", F::Subnet, K::Address},
    {"GW", F::GW, K::Address},
    {"Port", F::Port, K::Number16},
    {"ServerIP", F::ServerIP, K::Address},
    {"ServerPort", F::ServerPort, K::Number16},
    {"Speed", F::Speed, K::Speed},
    {"DataBits", F::DataBits, K::Number8},
    {"Parity", F::Parity, K::Choice, 0, parityNames()},
    {"StopBits", F::StopBits, K::Number8},
    {"Flow", F::Flow, K::Choice, 0, flowNames()},
    {"DChar", F::DChar, K::HexByte},
    {"DSize", F::DSize, K::Number16},
    {"DTime", F::DTime, K::Number16},
    {"ITime", F::ITime, K::Number16},
    {"DebugOff", F::DebugOff, K::Flag, 0, {}, false, debugOff},
    {"Version", F::Version, K::Version},
    {"IPMethod", F::IPMethod, K::Choice, 0, ipMethodNames()},
    {"UDPMode", F::UDPMode, K::Flag, 0, {}, false, flag<&B::udpMode>},
    {"Connect", F::Connect, K::Flag, 0, {}, false, flag<&B::connected>},
    {"DNSEnable", F::DNSEnable, K::Flag, 0, {}, false, flag<&B::dnsEnabled>},
    {"DNSServerIP", F::DNSServerIP, K::Address},
    {"ServerDomain", F::ServerDomain, K::Text, BoardConfig::ServerDomainWidth},
    {"SCfgEnable", F::SCfgEnable, K::Flag, 0, {}, false, flag<&B::serialConfigEnabled>},
    {"SCfgCode", F::SCfgCode, K::HexCode},
    {"PPPoEID", F::PPPoEID, K::Text, BoardConfig::PPPoEIDWidth},
    {"PPPoEPass", F::PPPoEPass, K::Text, BoardConfig::PPPoEPassWidth, {}, true},
    {"TCPPassEnable", F::TCPPassEnable, K::Flag, 0, {}, false, flag<&B::tcpPasswordEnabled>},
    {"TCPPass", F::TCPPass, K::Text, BoardConfig::TCPPassWidth, {}, true},
}};

// Names a JSON type in words for wrongType's messages; Undefined shares the fallback text.
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("nulo");
    case QJsonValue::Bool:
        return QStringLiteral("verdadeiro/falso");
    case QJsonValue::Double:
        return QStringLiteral("número");
    case QJsonValue::String:
        return QStringLiteral("texto");
    case QJsonValue::Array:
        return QStringLiteral("lista");
    case QJsonValue::Object:
        return QStringLiteral("objeto");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("indefinido");
}

QString wrongType(const QJsonValue &value, const QString &expected)
{
    return QStringLiteral("tipo errado: esperado %1, encontrado %2").arg(expected, typeName(value));
}

// A whole number in 0..max from a JSON number.
std::optional<QString> readWhole(const QJsonValue &value, int max, int &out)
{
    // Type, then finiteness and wholeness, then range are checked in that order, so the cast below
    // always gets a whole number in 0..max. For example, 2.5 fails as not whole and 300 with max
    // 255 fails as out of range; out is untouched on any failure.
    if (!value.isDouble())
        return wrongType(value, QStringLiteral("número"));
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d)
        return QStringLiteral("não é um número inteiro: %1").arg(d);
    if (d < 0 || d > max)
        return QStringLiteral("valor fora do intervalo (0 a %1): %2").arg(max).arg(d, 0, 'g', 17);
    out = static_cast<int>(d);
    return std::nullopt;
}

std::optional<QString> readRawByte(const QJsonValue &value, std::uint8_t &out)
{
    int n = 0;
    if (auto problem = readWhole(value, 255, n))
        return problem;
    out = static_cast<std::uint8_t>(n);
    return std::nullopt;
}

bool isHexText(QStringView text)
{
    for (const QChar c : text) {
        // Accepts only ASCII hex digits; an empty text passes, so callers check the length
        // themselves.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

std::optional<QString> readMac(const QJsonValue &value, BoardConfig &record)
{
    if (!value.isString())
        return wrongType(value, QStringLiteral("texto"));
    // "02:1A:0B:C4:00:FF" splits into six parts of two hex digits each; "2:1A:0B:C4:00:FF" fails
    // on its first part.
    const QStringList parts = value.toString().split(u':');
    MacBytes mac{};
    bool ok = parts.size() == 6;
    for (qsizetype i = 0; ok && i < 6; ++i) {
        ok = parts[i].size() == 2 && isHexText(parts[i]);
        if (ok)
            mac[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(parts[i].toUInt(nullptr, 16));
    }
    // The record is only written after all six parts pass, so a bad MAC leaves it unchanged.
    if (!ok)
        return QStringLiteral("não é um MAC como 02:1A:0B:C4:00:FF: \"%1\"").arg(value.toString());
    record.setMac(mac);
    return std::nullopt;
}

std::optional<QString> readChoice(const QJsonValue &value, const RecordField &field,
                                  BoardConfig &record)
{
    if (value.isString()) {
        // Names must match a choice exactly, case included; the index in the list is the stored
        // code.
        const qsizetype code = field.choices.indexOf(value.toString());
        if (code < 0)
            return QStringLiteral("entrada desconhecida \"%1\" (entradas: %2; ou o código bruto)")
                .arg(value.toString(), field.choices.join(QStringLiteral(", ")));
        record.setByte(field.offset, static_cast<std::uint8_t>(code));
        return std::nullopt;
    }
    if (!value.isDouble())
        return wrongType(value, QStringLiteral("texto ou número"));
    std::uint8_t code = 0;
    // A number is stored as a raw code even beyond the named choices, so unknown codes survive a
    // round trip.
    if (auto problem = readRawByte(value, code))
        return problem;
    record.setByte(field.offset, code);
    return std::nullopt;
}

std::optional<QString> readSpeed(const QJsonValue &value, BoardConfig &record)
{
    if (value.isString()) {
        for (const SpeedEntry &entry : SpeedTable) {
            // A string must be a listed speed written exactly in decimal, such as "9600"; a raw
            // code is never accepted as text.
            if (value.toString() == QString::number(entry.bitsPerSecond)) {
                record.setByte(F::Speed, entry.code);
                return std::nullopt;
            }
        }
        return QStringLiteral("velocidade desconhecida \"%1\" (1200 a 230400; ou o código bruto)")
            .arg(value.toString());
    }
    if (!value.isDouble())
        return wrongType(value, QStringLiteral("texto ou número"));
    // A number is a speed of the list when it is one, otherwise the raw code.
    for (const SpeedEntry &entry : SpeedTable) {
        // A number equal to a listed speed stores that speed's code. Because every listed speed
        // exceeds 255, no number can also be a raw code, so 7 becomes raw code 7.
        if (value.toDouble() == entry.bitsPerSecond) {
            record.setByte(F::Speed, entry.code);
            return std::nullopt;
        }
    }
    const double d = value.toDouble();
    // A whole number outside 0..255 that is not listed gets the combined message; fractions and
    // non-finite numbers fall through to readRawByte's own message.
    if (std::isfinite(d) && std::floor(d) == d && (d < 0 || d > 255))
        return QStringLiteral("nem uma velocidade da lista (1200 a 230400) nem um código bruto "
                              "(0 a 255): %1")
            .arg(d, 0, 'g', 17);
    std::uint8_t code = 0;
    if (auto problem = readRawByte(value, code))
        return problem;
    record.setByte(F::Speed, code);
    return std::nullopt;
}

std::optional<QString> readFlag(const QJsonValue &value, const RecordField &field,
                                BoardConfig &record)
{
    if (value.isBool()) {
        // true and false become 1 and 0. A number is kept as a raw byte, so values above 1 written
        // by fieldToJson read back unchanged.
        record.setByte(field.offset, value.toBool() ? 1 : 0);
        return std::nullopt;
    }
    if (!value.isDouble())
        return wrongType(value, QStringLiteral("verdadeiro/falso ou número"));
    std::uint8_t raw = 0;
    if (auto problem = readRawByte(value, raw))
        return problem;
    record.setByte(field.offset, raw);
    return std::nullopt;
}

std::optional<QString> readVersion(const QJsonValue &value, BoardConfig &record)
{
    if (!value.isString())
        return wrongType(value, QStringLiteral("texto"));
    const QStringList parts = value.toString().split(u'.');
    // Exactly two dot-separated parts are needed, each read with a limit of 255; "2.1" stores 2 at
    // Version and 1 at Version + 1.
    const auto major = parts.size() == 2 ? readNumber16(parts[0], 255) : std::nullopt;
    const auto minor = parts.size() == 2 ? readNumber16(parts[1], 255) : std::nullopt;
    if (!major || !minor)
        return QStringLiteral("não é uma versão como 2.1: \"%1\"").arg(value.toString());
    record.setByte(F::Version, static_cast<std::uint8_t>(*major));
    record.setByte(F::Version + 1, static_cast<std::uint8_t>(*minor));
    return std::nullopt;
}

std::optional<QString> readHex(const QJsonValue &value, int offset, BoardConfig &record)
{
    if (!value.isString())
        return wrongType(value, QStringLiteral("texto"));
    const auto byte = readHexByte(value.toString());
    if (!byte)
        return QStringLiteral("não são dois dígitos hexadecimais: \"%1\"").arg(value.toString());
    record.setByte(offset, *byte);
    return std::nullopt;
}

std::optional<QString> readText(const QJsonValue &value, const RecordField &field,
                                BoardConfig &record)
{
    // The {"hex": ...} form sets every byte of the field, with exactly twice width hex digits. For
    // example, a field of width 4 needs 8 digits; any key other than "hex" is refused.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() != QLatin1String("hex"))
                return QStringLiteral("campo desconhecido \"%1\" (só \"hex\")").arg(it.key());
        }
        const QJsonValue hex = object.value(QLatin1String("hex"));
        if (!hex.isString())
            return QStringLiteral("\"hex\": ") + wrongType(hex, QStringLiteral("texto"));
        const QString digits = hex.toString();
        if (digits.size() != field.width * 2 || !isHexText(digits))
            return QStringLiteral("\"hex\": esperados %1 dígitos hexadecimais (%2 bytes)")
                .arg(field.width * 2)
                .arg(field.width);
        record.setTextBytes(field.offset, field.width, QByteArray::fromHex(digits.toLatin1()));
        return std::nullopt;
    }
    if (!value.isString())
        return wrongType(value, QStringLiteral("texto ou {\"hex\": ...}"));
    const QString text = value.toString();
    // A zero character would end the text early, leaving the rest of the input unreadable from the
    // record.
    if (text.contains(QChar(u'\0')))
        return QStringLiteral("o texto contém o caractere nulo");
    const auto bytes = TextCodec::encode(text);
    if (!bytes)
        return QStringLiteral("o texto tem caracteres que a página de código (Windows-1252) "
                              "não comporta");
    // The limit counts encoded bytes, not characters; a text of exactly width bytes is accepted.
    if (bytes->size() > field.width)
        return QStringLiteral("texto longo demais: %1 bytes, no máximo %2")
            .arg(bytes->size())
            .arg(field.width);
    record.setTextBytes(field.offset, field.width, *bytes);
    return std::nullopt;
}

// Whether the bytes after a text's terminating zero are all zero, so the text alone gives
// back the whole field.
bool textIsExact(const BoardConfig &record, const RecordField &field)
{
    // Example: a field of width 8 holding "abc" followed by five zero bytes is exact. One non-zero
    // byte after the terminator makes it inexact, and fieldToJson then writes the hex form.
    const qsizetype length = record.textBytes(field.offset, field.width).size();
    for (int i = static_cast<int>(length); i < field.width; ++i) {
        if (record.byte(field.offset + i) != 0)
            return false;
    }
    return true;
}

QString fieldHex(const BoardConfig &record, int offset, int width)
{
    // Reads the raw field bytes from the whole record, as upper-case hex with no separators.
    return QString::fromLatin1(record.toBytes().mid(offset, width).toHex().toUpper());
}

} // namespace

std::span<const RecordField> recordFields()
{
    return Fields;
}

const RecordField *findRecordField(QStringView name)
{
    for (const RecordField &field : Fields) {
        // Exact, case-sensitive match; matchRecordField is the folded alternative.
        if (name == QLatin1String(field.name))
            return &field;
    }
    return nullptr;
}

const RecordField *matchRecordField(QStringView name)
{
    const QString folded = foldedName(name);
    for (const RecordField &field : Fields) {
        // Each table name is folded anew on every call; the first folded match wins.
        if (folded == foldedName(QString::fromLatin1(field.name)))
            return &field;
    }
    return nullptr;
}

QStringList recordFieldNames()
{
    QStringList names;
    for (const RecordField &field : Fields)
        names << QLatin1String(field.name);
    return names;
}

QString unknownFieldProblem(QStringView name, const QStringList &known)
{
    // Suggests the nearest known name when one is close enough; otherwise lists every known name.
    if (const auto nearest = nearestName(name, known))
        return QStringLiteral("campo desconhecido; quis dizer \"%1\"?").arg(*nearest);
    return QStringLiteral("campo desconhecido (campos: %1)").arg(known.join(QStringLiteral(", ")));
}

int recordFieldSize(const RecordField &field)
{
    // Spans in bytes; every one-byte kind falls through to the final return.
    switch (field.kind) {
    case K::Mac:
        return 6;
    case K::Address:
        return 4;
    case K::Number16:
    case K::Version:
        return 2;
    case K::HexCode:
        return 3;
    case K::Text:
        return field.width;
    case K::Choice:
    case K::Speed:
    case K::Number8:
    case K::Flag:
    case K::HexByte:
        break;
    }
    return 1;
}

bool sameFieldBytes(const BoardConfig &a, const BoardConfig &b, const RecordField &field)
{
    const int size = recordFieldSize(field);
    // Only the field's own span is compared, so bytes of other fields never make it differ.
    for (int i = field.offset; i < field.offset + size; ++i) {
        if (a.byte(i) != b.byte(i))
            return false;
    }
    return true;
}

const RecordField *recordFieldAt(int offset)
{
    for (const RecordField &field : Fields) {
        // Returns the field whose span covers offset, or null for a byte outside every field.
        if (offset >= field.offset && offset < field.offset + recordFieldSize(field))
            return &field;
    }
    return nullptr;
}

QString FieldError::message() const
{
    // A problem without a field name is returned as it stands.
    if (field.isEmpty())
        return problem;
    return QStringLiteral("campo \"%1\": %2").arg(field, problem);
}

QJsonValue fieldToJson(const BoardConfig &record, const RecordField &field)
{
    // This byte serves the one-byte kinds; wider kinds read their own bytes.
    const std::uint8_t byte = record.byte(field.offset);
    switch (field.kind) {
    case K::Mac:
        return record.macText();
    case K::Choice:
        // A code inside the list gives its name and any other code its number, the two forms
        // readChoice accepts.
        if (byte < field.choices.size())
            return field.choices[byte];
        return byte;
    case K::Speed:
        // A listed code gives its speed as a string such as "9600"; any other code stays a number,
        // which readSpeed takes back as a raw code because it is at most 255.
        for (const SpeedEntry &entry : SpeedTable) {
            if (entry.code == byte)
                return QString::number(entry.bitsPerSecond);
        }
        return byte;
    case K::Number8:
        return byte;
    case K::Address:
        return record.addressText(field.offset);
    case K::Number16:
        return record.u16(field.offset);
    case K::Flag:
        // Bytes 0 and 1 become false and true, while higher bytes stay numbers that readFlag
        // restores.
        if (byte <= 1)
            return byte == 1;
        return byte;
    case K::Version:
        return record.versionText();
    case K::HexByte:
        return hexByteText(byte);
    case K::HexCode: {
        // Three hex strings, the same form the HexCode case of fieldFromJson reads.
        QJsonArray code;
        for (int k = 0; k < 3; ++k)
            code.append(hexByteText(record.byte(field.offset + k)));
        return code;
    }
    case K::Text:
        // Exact text is written as a string; otherwise the hex object preserves the bytes after
        // the terminator.
        if (textIsExact(record, field))
            return fieldText(record, field.offset, field.width);
        return QJsonObject{{QStringLiteral("hex"), fieldHex(record, field.offset, field.width)}};
    }
    return {};
}

std::optional<QString> fieldFromJson(const QJsonValue &value, const RecordField &field,
                                     BoardConfig &record)
{
    switch (field.kind) {
    case K::Mac:
        return readMac(value, record);
    case K::Choice:
        return readChoice(value, field, record);
    case K::Speed:
        return readSpeed(value, record);
    case K::Number8: {
        std::uint8_t n = 0;
        if (auto problem = readRawByte(value, n))
            return problem;
        record.setByte(field.offset, n);
        return std::nullopt;
    }
    case K::Address: {
        if (!value.isString())
            return wrongType(value, QStringLiteral("texto"));
        const AddressReading reading = readAddress(value.toString());
        if (reading.status != AddressStatus::Ok)
            return QStringLiteral("não é um endereço como 192.168.0.7: \"%1\"")
                .arg(value.toString());
        record.setAddress(field.offset, reading.bytes);
        return std::nullopt;
    }
    case K::Number16: {
        int n = 0;
        if (auto problem = readWhole(value, 65535, n))
            return problem;
        record.setU16(field.offset, static_cast<std::uint16_t>(n));
        return std::nullopt;
    }
    case K::Flag:
        return readFlag(value, field, record);
    case K::Version:
        return readVersion(value, record);
    case K::HexByte:
        return readHex(value, field.offset, record);
    case K::HexCode: {
        if (!value.isArray())
            return wrongType(value, QStringLiteral("lista de três textos hexadecimais"));
        const QJsonArray code = value.toArray();
        // Exactly three entries, one per byte of the code.
        if (code.size() != 3)
            return QStringLiteral("esperados três bytes, encontrados %1").arg(code.size());
        for (int k = 0; k < 3; ++k) {
            if (auto problem = readHex(code[k], field.offset + k, record))
                return QStringLiteral("byte %1: ").arg(k) + *problem;
        }
        return std::nullopt;
    }
    case K::Text:
        return readText(value, field, record);
    }
    // Reached only by a kind with no case above.
    return QStringLiteral("campo sem leitura");
}

QString fieldDisplayText(const BoardConfig &record, const RecordField &field)
{
    const std::uint8_t byte = record.byte(field.offset);
    const auto raw = [](int n) {
        return QStringLiteral("valor bruto %1").arg(n);
    };
    switch (field.kind) {
    case K::Mac:
        return record.macText();
    case K::Choice:
        if (byte < field.choices.size())
            return field.choices[byte];
        // The display shows no parity other than 1 and 2 as "Nenhum".
        if (field.offset == F::Parity)
            return field.choices[0] + QStringLiteral(" (") + raw(byte) + QLatin1Char(')');
        return raw(byte);
    case K::Speed: {
        // A listed code shows its speed alone; any other code also shows the raw byte.
        const QString shown = QString::number(speedForCode(byte));
        for (const SpeedEntry &entry : SpeedTable) {
            if (entry.code == byte)
                return shown;
        }
        return shown + QStringLiteral(" (código bruto %1)").arg(byte);
    }
    case K::Number8:
        return QString::number(byte);
    case K::Address:
        return record.addressText(field.offset);
    case K::Number16:
        return decimalText(record.u16(field.offset));
    case K::Flag: {
        // Connect shows the connection text rather than yes or no.
        if (field.offset == F::Connect)
            return connectionText(record);
        // flagOn uses the field's reading, so DebugOff shows "sim" when the stored byte is 0;
        // bytes above 1 also show their raw value.
        const bool on = field.flagOn(record);
        const QString shown = on ? QStringLiteral("sim") : QStringLiteral("não");
        return byte <= 1 ? shown : shown + QStringLiteral(" (") + raw(byte) + QLatin1Char(')');
    }
    case K::Version:
        return record.versionText();
    case K::HexByte:
        return hexByteText(byte);
    case K::HexCode:
        return QStringList{hexByteText(byte), hexByteText(record.byte(field.offset + 1)),
                           hexByteText(record.byte(field.offset + 2))}
            .join(QLatin1Char(' '));
    case K::Text: {
        const QString text = fieldText(record, field.offset, field.width);
        // Inexact text adds the field's full bytes in hex after the readable part.
        if (textIsExact(record, field))
            return text;
        return text + QStringLiteral(" (bytes do campo: %1)")
                          .arg(fieldHex(record, field.offset, field.width));
    }
    }
    return {};
}

QString fieldValueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Non-string values are wrapped in a one-element array because QJsonDocument takes only arrays
    // and objects, and the brackets are then cut off. For example, 1001 gives "[1001]" and then
    // "1001", and null gives "null".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace vorlane
