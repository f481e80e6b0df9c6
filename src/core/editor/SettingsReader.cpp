/*
 * Turns the plain form values into a board record by running each field through a reader step on a
 * copy of the current record. Reader holds that copy and the first failure. Each step checks the
 * failed flag first, so after a failure no later field is written, and the reported offset and box
 * stay those of the first failure. readSettings runs the steps in the write's order and hands out
 * the record only when no step failed. writeFailureMessage maps the failed box to its message.
 */
#include "SettingsReader.h"

#include "FieldReaders.h"

namespace vorlane {
namespace {

using F = BoardConfig::Field;

// Reads the boxes into one record and remembers the first failure; every step after a
// failure is skipped.
class Reader
{
public:
    explicit Reader(const BoardConfig &current)
        : m_record(current)
    {}

    bool failed() const { return m_failed; }
    BoardConfig &record() { return m_record; }
    std::optional<AddressBox> failedBox() const { return m_failedBox; }
    int failedOffset() const { return m_failedOffset; }

    // BoxInvalid records the box, so the caller can show that box's own message and focus it;
    // General fails without a box and leads to the general message.
    void address(int offset, const QString &text, AddressBox box)
    {
        if (m_failed)
            return;
        const AddressReading reading = readAddress(text);
        switch (reading.status) {
        case AddressStatus::Ok:
            m_record.setAddress(offset, reading.bytes);
            return;
        case AddressStatus::BoxInvalid:
            fail(offset, box);
            return;
        case AddressStatus::General:
            fail(offset);
            return;
        }
    }

    // Any text that readNumber16 rejects against max fails at this field's offset; max defaults to
    // the full 16-bit range.
    void number16(int offset, const QString &text, std::uint16_t max = 65535)
    {
        if (m_failed)
            return;
        const auto value = readNumber16(text, max);
        if (!value)
            return fail(offset);
        m_record.setU16(offset, *value);
    }

    void hexByte(int offset, const QString &text)
    {
        if (m_failed)
            return;
        const auto value = readHexByte(text);
        if (!value)
            return fail(offset);
        m_record.setByte(offset, *value);
    }

    void text(int offset, int width, const QString &value)
    {
        if (m_failed)
            return;
        const auto bytes = readText(value, width);
        if (!bytes)
            return fail(offset);
        m_record.setTextBytes(offset, width, *bytes);
    }

    // Item data outside 0..255 fails instead of being cut to a byte, where 300 would have stored
    // 44.
    void choice(int offset, std::optional<int> data)
    {
        if (m_failed)
            return;
        if (!data || *data < 0 || *data > 255)
            return fail(offset);
        m_record.setByte(offset, static_cast<std::uint8_t>(*data));
    }

    // Flags and fixed bytes cannot fail; they only skip writing after an earlier failure.
    void flag(int offset, bool on)
    {
        if (!m_failed)
            m_record.setByte(offset, on ? 1 : 0);
    }

    void byte(int offset, std::uint8_t value)
    {
        if (!m_failed)
            m_record.setByte(offset, value);
    }

private:
    // Without a box, the failure later selects the general message.
    void fail(int offset, std::optional<AddressBox> box = std::nullopt)
    {
        m_failed = true;
        m_failedOffset = offset;
        m_failedBox = box;
    }

    BoardConfig m_record;
    bool m_failed = false;
    std::optional<AddressBox> m_failedBox;
    int m_failedOffset = -1;
};

} // namespace

SettingsReading readSettings(const FormValues &v, const BoardConfig &current)
{
    Reader r(current);
    // The record keeps debug as an off flag, so a checked Debug box writes 0.
    r.flag(F::DebugOff, !v.debugOn);
    if (v.ipMethod)
        r.byte(F::IPMethod, *v.ipMethod);
    r.flag(F::UDPMode, v.udpMode);
    r.byte(F::Connect, 0);
    r.address(F::IP, v.ip, AddressBox::IP);
    r.address(F::Subnet, v.subnet, AddressBox::Subnet);
    r.address(F::GW, v.gateway, AddressBox::Gateway);
    r.number16(F::Port, v.port);
    r.byte(F::ClientMode, v.clientMode);
    // Checked whether or not DNS names the server, also while the box is disabled.
    r.address(F::ServerIP, v.serverIp, AddressBox::ServerIP);
    r.flag(F::DNSEnable, v.dnsEnabled);
    if (v.dnsEnabled) {
        r.address(F::DNSServerIP, v.dnsServerIp, AddressBox::DnsServerIP);
        r.text(F::ServerDomain, BoardConfig::ServerDomainWidth, v.serverDomain);
    }
    r.number16(F::ServerPort, v.serverPort);
    r.number16(F::ITime, v.iTime);
    r.number16(F::DTime, v.dTime);
    // DSize alone has a lower ceiling, DSizeMax, in place of 65535.
    r.number16(F::DSize, v.dSize, DSizeMax);
    r.hexByte(F::DChar, v.dChar);
    r.choice(F::Speed, v.speed);
    r.choice(F::DataBits, v.dataBits);
    r.choice(F::Parity, v.parity);
    r.choice(F::StopBits, v.stopBits);
    r.choice(F::Flow, v.flow);
    r.flag(F::SCfgEnable, v.serialConfigEnabled);
    // The three code boxes are read whether or not the serial block is enabled.
    for (int k = 0; k < 3; ++k)
        r.hexByte(F::SCfgCode + k, v.serialConfigCode[static_cast<std::size_t>(k)]);
    if (v.ipMethod == 2) {
        r.text(F::PPPoEID, BoardConfig::PPPoEIDWidth, v.pppoeId);
        r.text(F::PPPoEPass, BoardConfig::PPPoEPassWidth, v.pppoePass);
    }
    // The flag is set before the password text is read, but a failing text still discards the
    // whole record.
    if (v.tcpPasswordEnabled) {
        r.flag(F::TCPPassEnable, true);
        r.text(F::TCPPass, BoardConfig::TCPPassWidth, v.tcpPassword);
    } else if (!r.failed()) {
        r.flag(F::TCPPassEnable, false);
        r.record().setTextBytes(F::TCPPass, BoardConfig::TCPPassWidth, {});
    }

    SettingsReading reading;
    if (r.failed()) {
        reading.failedBox = r.failedBox();
        reading.failedOffset = r.failedOffset();
    } else
        reading.record = r.record();
    return reading;
}

QString writeFailureMessage(std::optional<AddressBox> failedBox)
{
    if (!failedBox)
        return QString::fromUtf16(WriteGeneralMessage);
    switch (*failedBox) {
    case AddressBox::IP:
        return QStringLiteral("Endereço IP Inválido.");
    case AddressBox::Subnet:
        return QStringLiteral("Máscara de Subrede Inválida.");
    case AddressBox::Gateway:
        return QStringLiteral("Endereço de Gateway Inválido.");
    case AddressBox::ServerIP:
        return QStringLiteral("Endereço IP do Servidor Inválido.");
    case AddressBox::DnsServerIP:
        return QStringLiteral("Endereço IP do Servidor de DNS Inválido.");
    }
    // Reached only for a value outside the named boxes.
    return QString::fromUtf16(WriteGeneralMessage);
}

} // namespace vorlane
