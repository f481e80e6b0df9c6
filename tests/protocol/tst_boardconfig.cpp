// The configuration record: field encodings, the readings the editor relies on, and the
// Windows-1252 text codec.

#include "protocol/BoardConfig.h"
#include "protocol/TextCodec.h"

#include <QTest>

using namespace vorlane;
using F = BoardConfig::Field;

namespace {

// Every byte of the record outside [offset, offset + width) is untouched by a field write.
void verifyOnlyFieldChanged(const BoardConfig &before, const BoardConfig &after, int offset,
                            int width)
{
    // Checks each byte outside the field and names the first one that differs.
    for (int i = 0; i < BoardConfig::Size; ++i) {
        if (i < offset || i >= offset + width)
            QVERIFY2(before.byte(i) == after.byte(i), qPrintable(QStringLiteral("byte %1").arg(i)));
    }
}

// A record whose every byte holds value; a non-zero fill makes a stray write or a missing zero pad
// visible.
BoardConfig filledWith(std::uint8_t value)
{
    // fromBytes gets exactly Size bytes, which wholeRecord shows it accepts, so the result is
    // dereferenced unchecked.
    return *BoardConfig::fromBytes(QByteArray(BoardConfig::Size, static_cast<char>(value)));
}

} // namespace

class TestBoardConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeRecord();
    void sixteenBit_data();
    void sixteenBit();
    void addresses_data();
    void addresses();
    void texts_data();
    void texts();
    void macText_data();
    void macText();
    void hexByte_data();
    void hexByte();
    void speed_data();
    void speed();
    void version_data();
    void version();
    void flags_data();
    void flags();
    void textCodecRoundTrip();
    void textCodec_data();
    void textCodec();
};

// The record is 159 bytes with TCPPass last, starts all zero, is rejected from 158 bytes and keeps
// only the first 159 of longer input.
void TestBoardConfig::wholeRecord()
{
    QCOMPARE(BoardConfig::Size, 159);
    QCOMPARE(F::TCPPass + BoardConfig::TCPPassWidth, BoardConfig::Size);
    QCOMPARE(BoardConfig().toBytes(), QByteArray(159, '\0'));

    QByteArray raw(200, '\0');
    for (int i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char>(i);
    QVERIFY(!BoardConfig::fromBytes(raw.first(158)));
    const auto record = BoardConfig::fromBytes(raw);
    QVERIFY(record);
    QCOMPARE(record->toBytes(), raw.first(159)); // the rest is not part of it

    // Copies are independent of each other.
    BoardConfig copy = *record;
    // Writing to the copy must leave the original record unchanged.
    copy.setByte(F::DChar, 0xAA);
    QCOMPARE(record->byte(F::DChar), std::uint8_t{32});
    QVERIFY(copy != *record);
}

// Five 16-bit fields, each with five byte pairs read high byte first: 05 B5 is 5 * 256 + 0xB5
// (181) = 1461, and 01 00 is 256.
void TestBoardConfig::sixteenBit_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("value");
    const QList<std::pair<const char *, int>> fields = {{"Port", F::Port},
                                                        {"ServerPort", F::ServerPort},
                                                        {"DSize", F::DSize},
                                                        {"DTime", F::DTime},
                                                        {"ITime", F::ITime}};
    for (const auto &[name, offset] : fields) {
        QTest::addRow("%s FF FF", name) << offset << QByteArray("\xFF\xFF", 2) << 65535;
        QTest::addRow("%s 01 00", name) << offset << QByteArray("\x01\x00", 2) << 256;
        QTest::addRow("%s 05 B5", name) << offset << QByteArray("\x05\xB5", 2) << 1461;
        QTest::addRow("%s 00 01", name) << offset << QByteArray("\x00\x01", 2) << 1;
        QTest::addRow("%s 00 00", name) << offset << QByteArray("\x00\x00", 2) << 0;
    }
}

void TestBoardConfig::sixteenBit()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(int, value);

    // Reading: the two field bytes are set by hand in a 0x5A record and decoded.
    BoardConfig read = filledWith(0x5A);
    read.setByte(offset, static_cast<std::uint8_t>(bytes[0]));
    read.setByte(offset + 1, static_cast<std::uint8_t>(bytes[1]));
    QCOMPARE(int{read.u16(offset)}, value);

    const BoardConfig before = filledWith(0x5A);
    BoardConfig written = before;
    // Writing: setU16 must produce the same two bytes and touch nothing else.
    written.setU16(offset, static_cast<std::uint16_t>(value));
    QCOMPARE(written.toBytes().sliced(offset, 2), bytes);
    verifyOnlyFieldChanged(before, written, offset, 2);
}

// Four bytes in order written as dotted decimal: C0 A8 00 07 reads as 192.168.0.7.
void TestBoardConfig::addresses_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QList<std::pair<const char *, int>> fields = {{"IP", F::IP},
                                                        {"Subnet", F::Subnet},
                                                        {"GW", F::GW},
                                                        {"ServerIP", F::ServerIP},
                                                        {"DNSServerIP", F::DNSServerIP}};
    for (const auto &[name, offset] : fields) {
        QTest::addRow("%s 192.168.0.7", name)
            << offset << QByteArray("\xC0\xA8\x00\x07", 4) << QStringLiteral("192.168.0.7");
        QTest::addRow("%s 0.0.0.0", name)
            << offset << QByteArray(4, '\0') << QStringLiteral("0.0.0.0");
        QTest::addRow("%s 255.255.255.0", name)
            << offset << QByteArray("\xFF\xFF\xFF\x00", 4) << QStringLiteral("255.255.255.0");
        QTest::addRow("%s 10.0.100.1", name)
            << offset << QByteArray("\x0A\x00\x64\x01", 4) << QStringLiteral("10.0.100.1");
    }
}

void TestBoardConfig::addresses()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const BoardConfig before = filledWith(0x33);
    BoardConfig record = before;
    record.setAddress(offset,
                      {static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]),
                       static_cast<std::uint8_t>(bytes[2]), static_cast<std::uint8_t>(bytes[3])});
    QCOMPARE(record.toBytes().sliced(offset, 4), bytes);
    QCOMPARE(record.addressText(offset), text);
    verifyOnlyFieldChanged(before, record, offset, 4);
}

// A short text is zero-padded to the field width, a longer one is cut to it, and reading stops at
// the first zero or at the width.
void TestBoardConfig::texts_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("stored"); // the field's bytes after the write
    QTest::addColumn<QByteArray>("read");

    // Exactly 32 characters, so a full field has no terminating zero.
    const QByteArray full32("abcdefghijklmnopqrstuvwxyz012345");
    const QList<std::tuple<const char *, int, int>> fields = {{"ServerDomain", F::ServerDomain, 32},
                                                              {"PPPoEID", F::PPPoEID, 32},
                                                              {"PPPoEPass", F::PPPoEPass, 32}};
    for (const auto &[name, offset, width] : fields) {
        QTest::addRow("%s full width, no zero", name)
            << offset << width << full32 << full32 << full32;
        QTest::addRow("%s short, zero filled", name)
            << offset << width << QByteArray("srv.kalvor")
            << QByteArray("srv.kalvor").leftJustified(width, '\0') << QByteArray("srv.kalvor");
        QTest::addRow("%s longer than the field is cut", name)
            << offset << width << full32 + "XYZ" << full32 << full32;
        QTest::addRow("%s empty", name)
            << offset << width << QByteArray() << QByteArray(width, '\0') << QByteArray();
    }
    // TCPPass is 8 bytes wide, so "pass12345" is stored as "pass1234".
    QTest::newRow("TCPPass full width") << int{F::TCPPass} << 8 << QByteArray("pass1234")
                                        << QByteArray("pass1234") << QByteArray("pass1234");
    QTest::newRow("TCPPass longer is cut") << int{F::TCPPass} << 8 << QByteArray("pass12345")
                                           << QByteArray("pass1234") << QByteArray("pass1234");
    QTest::newRow("TCPPass short") << int{F::TCPPass} << 8 << QByteArray("ab")
                                   << QByteArray("ab\0\0\0\0\0\0", 8) << QByteArray("ab");
    // Bytes above 0x7F are stored and read back unchanged, with no text conversion.
    QTest::newRow("8-bit bytes kept")
        << int{F::ServerDomain} << 32 << QByteArray("\xE7\xE3o\x80")
        << QByteArray("\xE7\xE3o\x80").leftJustified(32, '\0') << QByteArray("\xE7\xE3o\x80");
}

void TestBoardConfig::texts()
{
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, read);

    const BoardConfig before = filledWith(0x7E);
    BoardConfig record = before;
    record.setTextBytes(offset, width, written);
    QCOMPARE(record.toBytes().sliced(offset, width), stored);
    // textBytes returns the text without its zero padding.
    QCOMPARE(record.textBytes(offset, width), read);
    verifyOnlyFieldChanged(before, record, offset, width);
}

// Each MAC byte becomes two uppercase hex digits joined by colons: 6 * 2 + 5 = 17 characters.
void TestBoardConfig::macText_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("text");
    QTest::newRow("single digits keep their zero")
        << QByteArray::fromHex("0A0B0C0D0E0F") << QStringLiteral("0A:0B:0C:0D:0E:0F");
    QTest::newRow("mixed") << QByteArray::fromHex("021A0BC400FF")
                           << QStringLiteral("02:1A:0B:C4:00:FF");
    QTest::newRow("all zero") << QByteArray(6, '\0') << QStringLiteral("00:00:00:00:00:00");
    QTest::newRow("all FF") << QByteArray(6, '\xFF') << QStringLiteral("FF:FF:FF:FF:FF:FF");
}

void TestBoardConfig::macText()
{
    QFETCH(QByteArray, mac);
    QFETCH(QString, text);
    BoardConfig record = filledWith(0x11);
    for (int i = 0; i < 6; ++i)
        record.setByte(F::MAC + i, static_cast<std::uint8_t>(mac[i]));
    QCOMPARE(record.macText(), text);
    QCOMPARE(record.macText().size(), 17);

    // The MAC text depends on the MAC alone.
    BoardConfig other;
    // A default record given only this MAC must show the same text, so no other byte affects it.
    other.setMac(record.mac());
    QCOMPARE(other.macText(), text);
}

// Two uppercase hex digits with a leading zero: 10 gives "0A", 171 gives "AB".
void TestBoardConfig::hexByte_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("00");
    QTest::newRow("10") << 10 << QStringLiteral("0A");
    QTest::newRow("13") << 13 << QStringLiteral("0D");
    QTest::newRow("16") << 16 << QStringLiteral("10");
    QTest::newRow("171") << 171 << QStringLiteral("AB");
    QTest::newRow("255") << 255 << QStringLiteral("FF");
}

void TestBoardConfig::hexByte()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(hexByteText(static_cast<std::uint8_t>(value)), text);
}

// The listed codes fit 115200 / (256 - code), e.g. F4 = 244 gives 115200 / 12 = 9600; BB is
// expected at 230400 instead, and other codes, even 252 which would give 28800, read as 1200.
void TestBoardConfig::speed_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("speed");
    QTest::newRow("A0") << 0xA0 << 1200;
    QTest::newRow("D0") << 0xD0 << 2400;
    QTest::newRow("E8") << 0xE8 << 4800;
    QTest::newRow("F4") << 0xF4 << 9600;
    QTest::newRow("FA") << 0xFA << 19200;
    QTest::newRow("FD") << 0xFD << 38400;
    QTest::newRow("FE") << 0xFE << 57600;
    QTest::newRow("FF") << 0xFF << 115200;
    QTest::newRow("BB, off the formula") << 0xBB << 230400;
    QTest::newRow("unknown 0") << 0 << 1200;
    QTest::newRow("unknown 128") << 128 << 1200;
    QTest::newRow("unknown 159") << 159 << 1200;
    QTest::newRow("unknown 161") << 161 << 1200;
    QTest::newRow("unknown 252") << 252 << 1200;
}

void TestBoardConfig::speed()
{
    QFETCH(int, code);
    QFETCH(int, speed);
    QCOMPARE(speedForCode(static_cast<std::uint8_t>(code)), speed);
}

void TestBoardConfig::version_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("serialCode");
    QTest::addColumn<bool>("tcpPassword");
    QTest::newRow("0.1") << 0 << 1 << QStringLiteral("0.1") << false << true;
    QTest::newRow("1.0") << 1 << 0 << QStringLiteral("1.0") << false << false;
    QTest::newRow("1.1") << 1 << 1 << QStringLiteral("1.1") << false << true;
    QTest::newRow("1.2") << 1 << 2 << QStringLiteral("1.2") << true << true;
    QTest::newRow("2.0") << 2 << 0 << QStringLiteral("2.0") << true << false;
    QTest::newRow("2.1") << 2 << 1 << QStringLiteral("2.1") << true << true;
    QTest::newRow("3.0") << 3 << 0 << QStringLiteral("3.0") << true << true;
    QTest::newRow("0.0") << 0 << 0 << QStringLiteral("0.0") << false << false;
    QTest::newRow("1.10 in decimal") << 1 << 10 << QStringLiteral("1.10") << true << true;
    QTest::newRow("255.255") << 255 << 255 << QStringLiteral("255.255") << true << true;
}

void TestBoardConfig::version()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, text);
    QFETCH(bool, serialCode);
    QFETCH(bool, tcpPassword);
    // A default record with only the two version bytes set, so nothing else can affect the
    // readings.
    BoardConfig versioned;
    versioned.setByte(F::Version, static_cast<std::uint8_t>(major));
    versioned.setByte(F::Version + 1, static_cast<std::uint8_t>(minor));
    QCOMPARE(versioned.versionText(), text);
    QCOMPARE(versioned.hasSerialConfigCode(), serialCode);
    QCOMPARE(versioned.hasTcpPassword(), tcpPassword);
}

void TestBoardConfig::flags_data()
{
    QTest::addColumn<int>("value");
    // UDPMode, DNSEnable and Connect only at 1; SCfgEnable and TCPPassEnable at any
    // value but 0; debug output on only at 0.
    QTest::addColumn<bool>("onlyAtOne");
    QTest::addColumn<bool>("nonZero");
    QTest::addColumn<bool>("debugOn");
    QTest::newRow("0") << 0 << false << false << true;
    QTest::newRow("1") << 1 << true << true << false;
    QTest::newRow("2") << 2 << false << true << false;
    QTest::newRow("255") << 255 << false << true << false;
}

void TestBoardConfig::flags()
{
    QFETCH(int, value);
    QFETCH(bool, onlyAtOne);
    QFETCH(bool, nonZero);
    QFETCH(bool, debugOn);
    const auto v = static_cast<std::uint8_t>(value);
    // Each flag is read from a fresh record with only its own byte set, so one flag cannot affect
    // another.
    const auto with = [v](int offset) {
        BoardConfig r;
        r.setByte(offset, v);
        return r;
    };
    QCOMPARE(with(F::UDPMode).udpMode(), onlyAtOne);
    QCOMPARE(with(F::DNSEnable).dnsEnabled(), onlyAtOne);
    QCOMPARE(with(F::Connect).connected(), onlyAtOne);
    QCOMPARE(with(F::SCfgEnable).serialConfigEnabled(), nonZero);
    QCOMPARE(with(F::TCPPassEnable).tcpPasswordEnabled(), nonZero);
    QCOMPARE(with(F::DebugOff).debugOutputOn(), debugOn);
}

void TestBoardConfig::textCodecRoundTrip()
{
    // Every byte reads as one character and that character writes back as the same byte,
    // the five bytes that Windows-1252 leaves undefined included.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString text = TextCodec::decode(all);
    // One character per byte, so 256 bytes decode to 256 characters.
    QCOMPARE(text.size(), 256);
    // encode returns an empty optional when some character cannot be written in the code page.
    const auto back = TextCodec::encode(text);
    QVERIFY(back);
    QCOMPARE(*back, all);
}

// Windows-1252 cases: € is 0x80, the curly quotes 0x93 and 0x94, the dash 0x96 and ™ 0x99;
// characters outside the code page, CJK and an emoji must fail to encode.
void TestBoardConfig::textCodec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("encodable");
    QTest::newRow("ascii") << QStringLiteral("srv.kalvor.com.br") << QByteArray("srv.kalvor.com.br")
                           << true;
    QTest::newRow("Latin-1 accents")
        << QStringLiteral("Ímpar ção") << QByteArray("\xCDmpar \xE7\xE3o") << true;
    QTest::newRow("euro and quotes")
        << QStringLiteral("€ “x” – ™") << QByteArray("\x80 \x93x\x94 \x96 \x99") << true;
    QTest::newRow("empty") << QString() << QByteArray() << true;
    QTest::newRow("outside the code page") << QStringLiteral("Ā") << QByteArray() << false;
    QTest::newRow("CJK") << QStringLiteral("ab漢") << QByteArray() << false;
    QTest::newRow("emoji") << QStringLiteral("x\U0001F600") << QByteArray() << false;
}

// A row that encodes must give the listed bytes, and those bytes must decode back to the same
// text.
void TestBoardConfig::textCodec()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, encodable);
    const auto encoded = TextCodec::encode(text);
    QCOMPARE(encoded.has_value(), encodable);
    if (!encodable)
        return;
    QCOMPARE(*encoded, bytes);
    QCOMPARE(TextCodec::decode(bytes), text);
}

QTEST_GUILESS_MAIN(TestBoardConfig)
#include "tst_boardconfig.moc"
