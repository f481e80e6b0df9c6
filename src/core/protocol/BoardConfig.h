#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace vorlane {

using Ipv4Bytes = std::array<std::uint8_t, 4>;
using MacBytes = std::array<std::uint8_t, 6>;

// The board's whole configuration: a flat 159-byte record without header or checksum.
// It is a plain value; every copy is independent of every other.
class BoardConfig
{
public:
    static constexpr int Size = 159;

    // Offsets of the record's fields, in bytes.
    struct Field
    {
        static constexpr int MAC = 0;
        static constexpr int ClientMode = 6;
        static constexpr int IP = 7;
        static constexpr int Subnet = 11;
        static constexpr int GW = 15;
        static constexpr int Port = 19;
        static constexpr int ServerIP = 21;
        static constexpr int ServerPort = 25;
        static constexpr int Speed = 27;
        static constexpr int DataBits = 28;
        static constexpr int Parity = 29;
        static constexpr int StopBits = 30;
        static constexpr int Flow = 31;
        static constexpr int DChar = 32;
        static constexpr int DSize = 33;
        static constexpr int DTime = 35;
        static constexpr int ITime = 37;
        static constexpr int DebugOff = 39;
        static constexpr int Version = 40;
        static constexpr int IPMethod = 42;
        static constexpr int UDPMode = 43;
        static constexpr int Connect = 44;
        static constexpr int DNSEnable = 45;
        static constexpr int DNSServerIP = 46;
        static constexpr int ServerDomain = 50;
        static constexpr int SCfgEnable = 82;
        static constexpr int SCfgCode = 83;
        static constexpr int PPPoEID = 86;
        static constexpr int PPPoEPass = 118;
        static constexpr int TCPPassEnable = 150;
        static constexpr int TCPPass = 151;
    };
    static constexpr int ServerDomainWidth = 32;
    static constexpr int PPPoEIDWidth = 32;
    static constexpr int PPPoEPassWidth = 32;
    static constexpr int TCPPassWidth = 8;
    // The 18th byte of PPPoEID; a UDP search reply is only taken when it is 0 or above 9.
    static constexpr int UdpGateByte = 103;

    BoardConfig() = default; // all zero

    // The first Size bytes of raw; nullopt when raw is shorter.
    static std::optional<BoardConfig> fromBytes(QByteArrayView raw);
    QByteArray toBytes() const;

    std::uint8_t byte(int offset) const;
    void setByte(int offset, std::uint8_t value);

    // 16-bit numbers: unsigned, high byte first.
    std::uint16_t u16(int offset) const;
    void setU16(int offset, std::uint16_t value);

    Ipv4Bytes address(int offset) const;
    void setAddress(int offset, const Ipv4Bytes &value);
    // Dotted text without leading zeros: C0 A8 00 07 reads 192.168.0.7.
    QString addressText(int offset) const;

    // A text field of the given width: its bytes up to the first zero, or all of them.
    QByteArray textBytes(int offset, int width) const;
    // Stores bytes (at most width of them) and fills the rest of the field with zeros.
    void setTextBytes(int offset, int width, QByteArrayView bytes);

    MacBytes mac() const;
    void setMac(const MacBytes &mac);
    // Two uppercase hex digits per byte joined by ":", always 17 characters.
    QString macText() const;

    std::uint8_t versionMajor() const { return byte(Field::Version); }
    std::uint8_t versionMinor() const { return byte(Field::Version + 1); }
    QString versionText() const;
    // Boards of version 1.1 and older (minor below 2 with major at most 1) lack the serial
    // configuration code; boards whose major is at most 2 with minor 0 lack the TCP password.
    bool hasSerialConfigCode() const;
    bool hasTcpPassword() const;

    // Flag readings: UDPMode, DNSEnable and Connect count only when they hold 1;
    // SCfgEnable and TCPPassEnable for any value but 0; debug output is on only at 0.
    bool udpMode() const { return byte(Field::UDPMode) == 1; }
    bool dnsEnabled() const { return byte(Field::DNSEnable) == 1; }
    bool connected() const { return byte(Field::Connect) == 1; }
    bool serialConfigEnabled() const { return byte(Field::SCfgEnable) != 0; }
    bool tcpPasswordEnabled() const { return byte(Field::TCPPassEnable) != 0; }
    bool debugOutputOn() const { return byte(Field::DebugOff) == 0; }

    friend bool operator==(const BoardConfig &, const BoardConfig &) = default;

private:
    std::array<std::uint8_t, Size> m_bytes{};
};

// Two uppercase hexadecimal digits: 10 reads "0A".
QString hexByteText(std::uint8_t value);

// The serial speed table: code for a speed in bit/s and back.
struct SpeedEntry
{
    int bitsPerSecond;
    std::uint8_t code;
};
inline constexpr std::array<SpeedEntry, 9> SpeedTable{{
    {1200, 160},
    {2400, 208},
    {4800, 232},
    {9600, 244},
    {19200, 250},
    {38400, 253},
    {57600, 254},
    {115200, 255},
    {230400, 187},
}};
// The speed that a code stands for; a code outside the table reads as 1200.
int speedForCode(std::uint8_t code);

} // namespace vorlane
