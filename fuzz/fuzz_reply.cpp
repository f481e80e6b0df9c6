// libFuzzer target: reply recognition on both transports in every operation state, the
// record's readings and the Windows-1252 text codec, on arbitrary bytes. Besides memory and
// undefined-behaviour errors (the sanitizers), it checks what must hold for any input.

#include "protocol/BoardConfig.h"
#include "protocol/Messages.h"
#include "protocol/ReplyRecognizer.h"
#include "protocol/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace vorlane;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkReply(QByteArrayView input)
{
    for (const Transport transport : {Transport::Udp, Transport::Direct}) {
        for (std::int32_t state = -1; state <= 6; ++state) {
            const RecognizedReply reply =
                recognizeReply(input, transport, static_cast<OperationState>(state));
            if (reply.action == RecognizedReply::Action::Discard)
                continue;
            check(input.size() >= MessageSize);
            check(reply.record.toBytes() == input.sliced(TagSize, BoardConfig::Size));
            const QByteArrayView tag = input.first(TagSize);
            if (reply.action == RecognizedReply::Action::BoardAdd) {
                check(tag == QByteArrayView(Tag::IMIN, TagSize) &&
                      state == int(OperationState::Searching));
                const std::uint8_t gate = reply.record.byte(BoardConfig::UdpGateByte);
                check(transport == Transport::Direct || gate == 0 || gate > 9);
            } else {
                check(tag == QByteArrayView(Tag::SETC, TagSize) &&
                      state == int(OperationState::Writing));
            }
        }
    }
}

void checkText(const BoardConfig &record, int offset, int width)
{
    const QByteArray bytes = record.textBytes(offset, width);
    check(bytes.size() <= width && !bytes.contains('\0'));
    // Every byte has a character and back: a text read from a board writes back unchanged.
    const QString text = TextCodec::decode(bytes);
    const auto again = TextCodec::encode(text);
    check(again && *again == bytes);

    BoardConfig copy = record;
    copy.setTextBytes(offset, width, bytes);
    check(copy == record || bytes.size() < width);
    check(copy.textBytes(offset, width) == bytes);
}

void checkRecord(QByteArrayView input)
{
    const auto record = BoardConfig::fromBytes(input);
    check(record.has_value() == (input.size() >= BoardConfig::Size));
    if (!record)
        return;
    using F = BoardConfig::Field;
    check(record->toBytes() == input.first(BoardConfig::Size));
    check(record->macText().size() == 17);
    for (const int offset : {F::IP, F::Subnet, F::GW, F::ServerIP, F::DNSServerIP}) {
        const QString text = record->addressText(offset);
        check(text.size() >= 7 && text.size() <= 15);
    }
    for (const int offset : {F::Port, F::ServerPort, F::DSize, F::DTime, F::ITime}) {
        BoardConfig copy = *record;
        copy.setU16(offset, record->u16(offset));
        check(copy == *record);
    }
    const int speed = speedForCode(record->byte(F::Speed));
    check(speed >= 1200 && speed <= 230400);
    check(hexByteText(record->byte(F::DChar)).size() == 2);
    check(!record->versionText().isEmpty());
    // A board lacking the serial code is at most 1.1; one lacking the password at most 2.0.
    if (!record->hasSerialConfigCode())
        check(record->versionMajor() <= 1 && record->versionMinor() < 2);
    if (!record->hasTcpPassword())
        check(record->versionMajor() <= 2 && record->versionMinor() < 1);
    static_cast<void>(record->udpMode() + record->dnsEnabled() + record->connected() +
                      record->serialConfigEnabled() + record->tcpPasswordEnabled() +
                      record->debugOutputOn());
    checkText(*record, F::ServerDomain, BoardConfig::ServerDomainWidth);
    checkText(*record, F::PPPoEID, BoardConfig::PPPoEIDWidth);
    checkText(*record, F::PPPoEPass, BoardConfig::PPPoEPassWidth);
    checkText(*record, F::TCPPass, BoardConfig::TCPPassWidth);
}

void checkCodec(QByteArrayView input)
{
    const QString text = TextCodec::decode(input);
    check(text.size() == input.size());
    const auto bytes = TextCodec::encode(text);
    check(bytes && *bytes == input);

    // The input as UTF-16: what encodes must decode to the same text.
    const QString utf16(reinterpret_cast<const QChar *>(input.data()), input.size() / 2);
    if (const auto encoded = TextCodec::encode(utf16))
        check(TextCodec::decode(*encoded) == utf16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkReply(input);
    // The record may start anywhere in a message; look at it as a reply's and on its own.
    checkRecord(input);
    if (input.size() > TagSize)
        checkRecord(input.sliced(TagSize));
    checkCodec(input.first(std::min<qsizetype>(input.size(), 512)));
    if (input.size() >= 4) {
        const auto length = static_cast<std::uint32_t>(
            (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
            (std::uint32_t{data[2]} << 8) | std::uint32_t{data[3]});
        check(firmwareLengthPrefix(length) == input.first(4));
    }
    return 0;
}
