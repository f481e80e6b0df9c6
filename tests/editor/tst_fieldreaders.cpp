/*
 * Checks the editor's field readers and display helpers, each through a data-driven QtTest pair: a
 * _data slot builds named rows and the matching slot fetches them and compares the reader's
 * result. Text is read into record bytes by readAddress, readNumber16, readHexByte and readText;
 * acceptsTyped filters single keystrokes; decimalText and fieldText turn record bytes back into
 * text. The slots share no state, so QtTest may run them in any order.
 */
#include "editor/FieldReaders.h"
#include "editor/KeyFilterKind.h"

#include <QTest>

using namespace vorlane;

// Needed so that addColumn and QFETCH can carry these enums as column types; a column of an
// undeclared type does not compile.
Q_DECLARE_METATYPE(vorlane::AddressStatus)
Q_DECLARE_METATYPE(vorlane::KeyFilterKind)

class TestFieldReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void address_data();
    void address();
    void number16_data();
    void number16();
    void hexByte_data();
    void hexByte();
    void text_data();
    void text();
    void typedCharacters_data();
    void typedCharacters();
    void displayForms();
};

void TestFieldReaders::address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<AddressStatus>("status");
    QTest::addColumn<QByteArray>("bytes");

    // Two failure kinds are told apart: BoxInvalid for a wrong part count, an empty part, or a
    // part that is a number but lies outside 0 to 255; General for a part that does not read as a
    // signed 16-bit number.
    const auto ok = AddressStatus::Ok;
    const auto box = AddressStatus::BoxInvalid;
    const auto general = AddressStatus::General;
    QTest::newRow("plain") << "192.168.0.7" << ok << QByteArray("\xC0\xA8\x00\x07", 4);
    QTest::newRow("leading zeros") << "010.001.0.255" << ok << QByteArray("\x0A\x01\x00\xFF", 4);
    QTest::newRow("three parts") << "192.168.1" << box << QByteArray();
    QTest::newRow("five parts") << "1.2.3.4.5" << box << QByteArray();
    QTest::newRow("part above 255") << "192.168.1.256" << box << QByteArray();
    QTest::newRow("empty part") << "192.168..1" << box << QByteArray();
    QTest::newRow("trailing dot") << "1.2.3." << box << QByteArray();
    QTest::newRow("empty") << "" << box << QByteArray();
    QTest::newRow("negative part") << "1.2.-3.4" << box << QByteArray();
    // The neighbouring rows mark the boundary: 32767 and -32768 give BoxInvalid, while 32768,
    // -32769 and 99999 give General. So each part is first read as a signed 16-bit number and only
    // then checked against 0 to 255.
    QTest::newRow("beyond 16 bits") << "192.168.1.99999" << general << QByteArray();
    QTest::newRow("16-bit limit") << "192.168.1.32767" << box << QByteArray();
    QTest::newRow("past 16-bit limit") << "192.168.1.32768" << general << QByteArray();
    QTest::newRow("lowest 16-bit") << "1.1.1.-32768" << box << QByteArray();
    QTest::newRow("below 16 bits") << "1.1.1.-32769" << general << QByteArray();
    QTest::newRow("not a number") << "1.x.3.4" << general << QByteArray();
    QTest::newRow("bare sign") << "1.-.3.4" << general << QByteArray();
    QTest::newRow("blank") << "1. 2.3.4" << general << QByteArray();
    // Parts are taken in order: the first bad part decides the kind of failure.
    QTest::newRow("range before number") << "300.x.1.1" << box << QByteArray();
    QTest::newRow("number before range") << "x.300.1.1" << general << QByteArray();
    // Trace: part two, 99999, fails the 16-bit read before the empty part three is reached, so the
    // result is General and not BoxInvalid.
    QTest::newRow("empty part after bad") << "1.99999..1" << general << QByteArray();
}

void TestFieldReaders::address()
{
    QFETCH(QString, text);
    QFETCH(AddressStatus, status);
    QFETCH(QByteArray, bytes);

    const AddressReading reading = readAddress(text);
    QCOMPARE(reading.status, status);
    // The byte column is only checked when the status is Ok; failure rows leave it empty.
    if (status == AddressStatus::Ok) {
        const QByteArray got(reinterpret_cast<const char *>(reading.bytes.data()), 4);
        QCOMPARE(got, bytes);
    }
}

void TestFieldReaders::number16_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("expected"); // -1: failure

    QTest::newRow("zero") << "0" << 65535 << 0;
    QTest::newRow("1461") << "1461" << 65535 << 1461;
    QTest::newRow("65535") << "65535" << 65535 << 65535;
    QTest::newRow("65536") << "65536" << 65535 << -1;
    // A digit run far past 16 bits must be refused, not wrapped to a smaller value.
    QTest::newRow("long run of digits") << "99999999999999999999999" << 65535 << -1;
    QTest::newRow("leading zeros") << "00080" << 65535 << 80;
    QTest::newRow("empty") << "" << 65535 << -1;
    QTest::newRow("letters") << "12a" << 65535 << -1;
    QTest::newRow("sign") << "-1" << 65535 << -1;
    QTest::newRow("blank") << " 80" << 65535 << -1;
    // The limit argument caps the result below 65535: these rows require DSizeMax to admit 32767
    // and to refuse 32768.
    QTest::newRow("DSize 32767") << "32767" << int(DSizeMax) << 32767;
    QTest::newRow("DSize 32768") << "32768" << int(DSizeMax) << -1;
    QTest::newRow("DSize 40000") << "40000" << int(DSizeMax) << -1;
}

void TestFieldReaders::number16()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(int, expected);

    // max is narrowed to 16 bits here; 65535 is the largest value that survives the cast.
    const auto value = readNumber16(text, static_cast<std::uint16_t>(max));
    if (expected < 0) {
        QVERIFY(!value);
    } else {
        QVERIFY(value);
        QCOMPARE(int(*value), expected);
    }
}

void TestFieldReaders::hexByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: failure

    // One or two hex digits in either case are accepted; three digits, a blank or an empty string
    // are refused.
    QTest::newRow("d") << "d" << 13;
    QTest::newRow("0D") << "0D" << 13;
    QTest::newRow("0d") << "0d" << 13;
    QTest::newRow("ff") << "ff" << 255;
    QTest::newRow("00") << "00" << 0;
    QTest::newRow("g") << "g" << -1;
    QTest::newRow("1g") << "1g" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("three digits") << "100" << -1;
    QTest::newRow("blank") << " " << -1;
}

void TestFieldReaders::hexByte()
{
    QFETCH(QString, text);
    QFETCH(int, expected);

    const auto value = readHexByte(text);
    if (expected < 0) {
        QVERIFY(!value);
    } else {
        QVERIFY(value);
        QCOMPARE(int(*value), expected);
    }
}

void TestFieldReaders::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");

    // The width is an upper bound in encoded bytes, and empty text is refused even though it fits.
    QTest::newRow("0 of 8") << "" << 8 << false << QByteArray();
    QTest::newRow("8 of 8") << "abcdefgh" << 8 << true << QByteArray("abcdefgh");
    QTest::newRow("9 of 8") << "abcdefghi" << 8 << false << QByteArray();
    QTest::newRow("32 of 32") << QString(32, QLatin1Char('x')) << 32 << true << QByteArray(32, 'x');
    QTest::newRow("33 of 32") << QString(33, QLatin1Char('x')) << 32 << false << QByteArray();
    // The width counts bytes of a single-byte code page: Ação€ encodes to five bytes, with ç as
    // E7, ã as E3 and € as 80.
    QTest::newRow("accents in the code page")
        << QStringLiteral("Ação€") << 8 << true << QByteArray("A\xE7\xE3o\x80");
    // A character with no byte in the code page fails the whole read; it is not replaced or
    // dropped.
    QTest::newRow("outside the code page")
        << QStringLiteral("senha\u4E2D") << 8 << false << QByteArray();
    // Eight characters of the code page are eight bytes, whatever their UTF-8 length.
    QTest::newRow("8 accented of 8")
        << QStringLiteral("éééééééé") << 8 << true << QByteArray(8, '\xE9');
}

void TestFieldReaders::text()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);

    const auto read = readText(text, width);
    QCOMPARE(read.has_value(), ok);
    if (ok)
        QCOMPARE(*read, bytes);
}

void TestFieldReaders::typedCharacters_data()
{
    QTest::addColumn<KeyFilterKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    // Backspace and Enter are passed as their control characters. The rows show backspace accepted
    // by every filter except None, and Enter refused by Digit.
    const QString backspace(QChar(8));
    const QString enter(QChar(13));
    // The None filter refuses every key, including backspace.
    QTest::newRow("none: digit") << KeyFilterKind::None << "1" << false;
    QTest::newRow("none: backspace") << KeyFilterKind::None << backspace << false;
    QTest::newRow("digit: 0") << KeyFilterKind::Digit << "0" << true;
    QTest::newRow("digit: 9") << KeyFilterKind::Digit << "9" << true;
    QTest::newRow("digit: backspace") << KeyFilterKind::Digit << backspace << true;
    QTest::newRow("digit: dot") << KeyFilterKind::Digit << "." << false;
    QTest::newRow("digit: enter") << KeyFilterKind::Digit << enter << false;
    QTest::newRow("digit: minus") << KeyFilterKind::Digit << "-" << false;
    QTest::newRow("address: dot") << KeyFilterKind::Address << "." << true;
    QTest::newRow("address: 5") << KeyFilterKind::Address << "5" << true;
    QTest::newRow("address: letter") << KeyFilterKind::Address << "a" << false;
    QTest::newRow("address: backspace") << KeyFilterKind::Address << backspace << true;
    // Hex accepts a to f in both cases and refuses g, G, the dot and accented letters.
    QTest::newRow("hex: a") << KeyFilterKind::Hex << "a" << true;
    QTest::newRow("hex: f") << KeyFilterKind::Hex << "f" << true;
    QTest::newRow("hex: F") << KeyFilterKind::Hex << "F" << true;
    QTest::newRow("hex: g") << KeyFilterKind::Hex << "g" << false;
    QTest::newRow("hex: G") << KeyFilterKind::Hex << "G" << false;
    QTest::newRow("hex: dot") << KeyFilterKind::Hex << "." << false;
    QTest::newRow("hex: backspace") << KeyFilterKind::Hex << backspace << true;
    QTest::newRow("hex: accented") << KeyFilterKind::Hex << QStringLiteral("é") << false;
}

void TestFieldReaders::typedCharacters()
{
    QFETCH(KeyFilterKind, kind);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QCOMPARE(acceptsTyped(kind, typed), accepted);
}

// Goes the other way from the readers: record bytes back into the text a control shows.
void TestFieldReaders::displayForms()
{
    BoardConfig record;
    record.setU16(BoardConfig::Field::Port, 65535);
    record.setTextBytes(BoardConfig::Field::ServerDomain, 32, QByteArray(32, 'd'));
    // A leading zero byte must give empty text, so the display stops at the first zero byte and
    // the abc after it is not shown.
    record.setTextBytes(BoardConfig::Field::PPPoEID, 32, QByteArray("\0abc", 4));
    // Byte E9 must show as é, so a code-page password read by readText is shown again as it was
    // typed.
    record.setTextBytes(BoardConfig::Field::TCPPass, 8, QByteArray("s\xE9nha"));

    QCOMPARE(decimalText(record.u16(BoardConfig::Field::Port)), QStringLiteral("65535"));
    QCOMPARE(decimalText(40000), QStringLiteral("40000"));
    // A field filled to its full width with no zero byte still shows all 32 characters.
    QCOMPARE(fieldText(record, BoardConfig::Field::ServerDomain, 32), QString(32, u'd'));
    QCOMPARE(fieldText(record, BoardConfig::Field::PPPoEID, 32), QString());
    QCOMPARE(fieldText(record, BoardConfig::Field::TCPPass, 8), QStringLiteral("sénha"));
}

// This main creates no application object, so none of these tests may depend on widgets or on an
// event loop.
QTEST_APPLESS_MAIN(TestFieldReaders)
#include "tst_fieldreaders.moc"
