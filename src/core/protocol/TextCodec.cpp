#include "TextCodec.h"

#include <array>

namespace vorlane::TextCodec {
namespace {

// 0x80 to 0x9F of Windows-1252; 0 marks the five undefined bytes. Everything else is
// Latin-1, where the byte is the code point.
constexpr std::array<char16_t, 32> HighControls{
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
};

char16_t decodeByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        const char16_t mapped = HighControls[byte - 0x80u];
        // An undefined byte reads as the C1 control of the same value, so it round-trips.
        return mapped != 0 ? mapped : char16_t{byte};
    }
    return char16_t{byte};
}

} // namespace

QString decode(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text.append(QChar(decodeByte(static_cast<unsigned char>(c))));
    return text;
}

std::optional<QByteArray> encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        int found = -1;
        for (int b = 0; b < 256 && found < 0; ++b) {
            if (decodeByte(static_cast<unsigned char>(b)) == code)
                found = b;
        }
        if (found < 0)
            return std::nullopt;
        bytes.append(static_cast<char>(found));
    }
    return bytes;
}

} // namespace vorlane::TextCodec
