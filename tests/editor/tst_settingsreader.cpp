/*
 * Tests readSettings, which reads the editor's form values into a board record built on top of a
 * current record, and writeFailureMessage, which turns a failure into its user message. Every test
 * starts from validValues, a form that reads without error, and storedRecord, a record with
 * board-owned fields and texts already filled in. Starting from these means a change in the output
 * can be traced to one form field. readsEveryField checks the whole byte image, and
 * keepsFieldsThatNoStepWrites checks what is carried over or cleared. The data-driven failures
 * test edits one or two form fields per row and checks which address box, if any, is blamed.
 */
#include "editor/SettingsReader.h"

#include <QTest>
#include <functional>

using namespace vorlane;
using F = BoardConfig::Field;

using Edit = std::function<void(FormValues &)>;
// Registering these types lets them be used as QTest data columns and fetched with QFETCH in
// failures.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(std::optional<vorlane::AddressBox>)

namespace {

// Controls that hold a complete, valid set of settings.
FormValues validValues()
{
    FormValues v;
    v.debugOn = true;
    v.ipMethod = 0;
    v.udpMode = true;
    v.ip = QStringLiteral("192.168.0.7");
    v.subnet = QStringLiteral("255.255.255.0");
    v.gateway = QStringLiteral("192.168.0.1");
    v.port = QStringLiteral("1461");
    v.clientMode = 2;
    v.serverIp = QStringLiteral("10.0.0.9");
    v.dnsEnabled = false;
    // ServerPort 65535 and DSize 32767 sit at their upper limits; the failure rows reject 65536
    // for a port and 32768 for DSize.
    v.serverPort = QStringLiteral("65535");
    v.iTime = QStringLiteral("0");
    v.dTime = QStringLiteral("256");
    v.dSize = QStringLiteral("32767");
    // The reader takes this as one hex digit, so 'd' becomes 13 in DChar; 'g' fails.
    v.dChar = QStringLiteral("d");
    v.speed = 255;
    v.dataBits = 7;
    v.parity = 2;
    v.stopBits = 2;
    v.flow = 1;
    v.serialConfigEnabled = true;
    // Each box holds hex text: '07', 'ff' and 'A' become bytes 0x07, 0xFF and 0x0A, so both one
    // digit and lower case are accepted.
    v.serialConfigCode = {QStringLiteral("07"), QStringLiteral("ff"), QStringLiteral("A")};
    v.tcpPasswordEnabled = true;
    // Three characters fit the 8-byte field; nine characters fail.
    v.tcpPassword = QStringLiteral("abc");
    return v;
}

// The record of a board as the display left it: board-owned fields set, texts present.
BoardConfig storedRecord()
{
    BoardConfig r;
    r.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, 0xFF});
    // These two bytes read back as versionText "2.1".
    r.setByte(F::Version, 2);
    r.setByte(F::Version + 1, 1);
    // Connect is 1 here so the tests can see the reader set it to 0.
    r.setByte(F::Connect, 1);
    r.setByte(F::DNSEnable, 1);
    r.setAddress(F::DNSServerIP, {8, 8, 4, 4});
    r.setTextBytes(F::ServerDomain, 32, "old.example");
    r.setTextBytes(F::PPPoEID, 32, "olduser");
    r.setTextBytes(F::PPPoEPass, 32, "oldpass");
    r.setByte(F::TCPPassEnable, 1);
    r.setTextBytes(F::TCPPass, 8, "oldtcp");
    // IPMethod 1 differs from the form's 0, which shows whether the reader wrote the field or kept
    // it.
    r.setByte(F::IPMethod, 1);
    return r;
}

} // namespace

// Each slot is run by QtTest as one test function, in declaration order.
class TestSettingsReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryField();
    void keepsFieldsThatNoStepWrites();
    // QtTest calls failures once for each row added here.
    void failures_data();
    void failures();
    void messages();
};

void TestSettingsReader::readsEveryField()
{
    const BoardConfig current = storedRecord();
    const SettingsReading reading = readSettings(validValues(), current);
    QVERIFY(reading.record);
    // A successful reading has a record and no failed box.
    QVERIFY(!reading.failedBox);

    // Starting from a copy of current means every byte the reader must leave alone has to match
    // the stored one. Examples are the MAC, the version, the DNS server address and the PPPoE
    // texts.
    BoardConfig expected = current;
    expected.setByte(F::DebugOff, 0);
    expected.setByte(F::IPMethod, 0);
    expected.setByte(F::UDPMode, 1);
    // Connect becomes 0 even though the form has no value for it and the stored record had 1.
    expected.setByte(F::Connect, 0);
    expected.setAddress(F::IP, {192, 168, 0, 7});
    expected.setAddress(F::Subnet, {255, 255, 255, 0});
    expected.setAddress(F::GW, {192, 168, 0, 1});
    expected.setU16(F::Port, 1461);
    expected.setByte(F::ClientMode, 2);
    expected.setAddress(F::ServerIP, {10, 0, 0, 9});
    expected.setByte(F::DNSEnable, 0);
    expected.setU16(F::ServerPort, 65535);
    expected.setU16(F::ITime, 0);
    expected.setU16(F::DTime, 256);
    expected.setU16(F::DSize, 32767);
    expected.setByte(F::DChar, 13);
    expected.setByte(F::Speed, 255);
    expected.setByte(F::DataBits, 7);
    expected.setByte(F::Parity, 2);
    expected.setByte(F::StopBits, 2);
    expected.setByte(F::Flow, 1);
    expected.setByte(F::SCfgEnable, 1);
    expected.setByte(F::SCfgCode, 0x07);
    expected.setByte(F::SCfgCode + 1, 0xFF);
    expected.setByte(F::SCfgCode + 2, 0x0A);
    expected.setByte(F::TCPPassEnable, 1);
    expected.setTextBytes(F::TCPPass, 8, "abc");
    // Comparing hex text with spaces makes a mismatch print as readable bytes.
    QCOMPARE(reading.record->toBytes().toHex(' '), expected.toBytes().toHex(' '));

    // Spot checks of the byte layout, independent of the setters above.
    const QByteArray bytes = reading.record->toBytes();
    // 16-bit fields are stored big-endian: 1461 = 5 * 256 + 181 gives 0x05 0xB5.
    QCOMPARE(bytes.mid(F::Port, 2), QByteArray("\x05\xB5", 2));
    QCOMPARE(bytes.mid(F::ServerPort, 2), QByteArray("\xFF\xFF", 2));
    QCOMPARE(bytes.mid(F::DSize, 2), QByteArray("\x7F\xFF", 2));
    // A text shorter than its field is padded with zeros to the full width.
    QCOMPARE(bytes.mid(F::TCPPass, 8), QByteArray("abc\0\0\0\0\0", 8));
}

// Shows which stored fields survive when the form leaves them unread, and which ones the reader
// clears anyway.
void TestSettingsReader::keepsFieldsThatNoStepWrites()
{
    const BoardConfig current = storedRecord();
    FormValues v = validValues();
    v.ipMethod = 1; // DHCP: the PPPoE texts are not read, empty or not
    v.tcpPasswordEnabled = false;
    v.tcpPassword = QStringLiteral("ignored");
    v.dnsServerIp = QStringLiteral("not an address");
    v.serverDomain.clear();

    const SettingsReading reading = readSettings(v, current);
    QVERIFY(reading.record);
    const BoardConfig &r = *reading.record;
    QCOMPARE(r.mac(), current.mac());
    QCOMPARE(r.versionText(), QStringLiteral("2.1"));
    // Connect is overwritten with 0 in this case too.
    QCOMPARE(r.byte(F::Connect), 0);
    QCOMPARE(r.byte(F::DNSEnable), 0);
    // With DNS off, the DNS server address and domain are not read. The invalid address text and
    // the empty domain therefore cause no failure, and the stored values stay.
    QCOMPARE(r.addressText(F::DNSServerIP), QStringLiteral("8.8.4.4"));
    QCOMPARE(r.textBytes(F::ServerDomain, 32), QByteArray("old.example"));
    QCOMPARE(r.textBytes(F::PPPoEID, 32), QByteArray("olduser"));
    QCOMPARE(r.textBytes(F::PPPoEPass, 32), QByteArray("oldpass"));
    QCOMPARE(r.byte(F::IPMethod), 1);
    // A disabled TCP password is not kept from the record: the enable byte becomes 0 and all 8
    // password bytes are zeroed.
    QCOMPARE(r.byte(F::TCPPassEnable), 0);
    QCOMPARE(r.toBytes().mid(F::TCPPass, 8), QByteArray(8, '\0'));

    // No IP-method button selected: the field keeps its value.
    v.ipMethod.reset();
    QCOMPARE(readSettings(v, current).record->byte(F::IPMethod), 1);

    // PPPoE and DNS chosen: their texts are read and padded with zeros.
    v.ipMethod = 2;
    v.pppoeId = QStringLiteral("user");
    // Exactly 32 characters fill the field with no terminating zero; 33 characters fail.
    v.pppoePass = QString(32, u'p');
    v.dnsEnabled = true;
    v.dnsServerIp = QStringLiteral("1.1.1.1");
    v.serverDomain = QStringLiteral("host.example");
    const SettingsReading withTexts = readSettings(v, current);
    QVERIFY(withTexts.record);
    const QByteArray bytes = withTexts.record->toBytes();
    QCOMPARE(bytes.mid(F::PPPoEID, 32), QByteArray("user").leftJustified(32, '\0'));
    QCOMPARE(bytes.mid(F::PPPoEPass, 32), QByteArray(32, 'p'));
    QCOMPARE(bytes.mid(F::ServerDomain, 32), QByteArray("host.example").leftJustified(32, '\0'));
    QCOMPARE(withTexts.record->addressText(F::DNSServerIP), QStringLiteral("1.1.1.1"));
    QCOMPARE(withTexts.record->byte(F::DNSEnable), 1);
}

void TestSettingsReader::failures_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<std::optional<AddressBox>>("box"); // nullopt: the general message

    const std::optional<AddressBox> general;
    // Adds one named row: the edit made to the valid form, and the expected failedBox.
    auto row = [](const char *name, Edit edit, std::optional<AddressBox> box) {
        QTest::newRow(name) << edit << box;
    };
    row(
        "IP three parts", [](FormValues &v) { v.ip = QStringLiteral("192.168.1"); },
        AddressBox::IP);
    row(
        "IP 256", [](FormValues &v) { v.ip = QStringLiteral("192.168.1.256"); }, AddressBox::IP);
    row(
        "IP empty part", [](FormValues &v) { v.ip = QStringLiteral("192.168..1"); },
        AddressBox::IP);
    row(
        "IP empty", [](FormValues &v) { v.ip.clear(); }, AddressBox::IP);
    // A part of 256 blames the IP box, but a five-digit part gives the general failure.
    row(
        "IP 99999", [](FormValues &v) { v.ip = QStringLiteral("192.168.1.99999"); }, general);
    row(
        "subnet", [](FormValues &v) { v.subnet = QStringLiteral("255.255.255"); },
        AddressBox::Subnet);
    row(
        "gateway", [](FormValues &v) { v.gateway = QStringLiteral("a.b"); }, AddressBox::Gateway);
    // 65536 is one past the largest 16-bit value; an empty port also fails, both with the general
    // message.
    row(
        "port 65536", [](FormValues &v) { v.port = QStringLiteral("65536"); }, general);
    row(
        "port empty", [](FormValues &v) { v.port.clear(); }, general);
    row(
        "server IP", [](FormValues &v) { v.serverIp = QStringLiteral("1.2.3.999"); },
        AddressBox::ServerIP);
    // The server IP is still required when DNS is on and a domain is given.
    row(
        "server IP while DNS names the server",
        [](FormValues &v) {
            v.dnsEnabled = true;
            v.dnsServerIp = QStringLiteral("1.1.1.1");
            v.serverDomain = QStringLiteral("x");
            v.serverIp.clear();
        },
        AddressBox::ServerIP);
    row(
        "DNS server",
        [](FormValues &v) {
            v.dnsEnabled = true;
            v.dnsServerIp = QStringLiteral("1.1.1");
            v.serverDomain = QStringLiteral("x");
        },
        AddressBox::DnsServerIP);
    // With DNS on, an empty domain fails.
    row(
        "domain empty",
        [](FormValues &v) {
            v.dnsEnabled = true;
            v.dnsServerIp = QStringLiteral("1.1.1.1");
        },
        general);
    row(
        "domain of 33",
        [](FormValues &v) {
            v.dnsEnabled = true;
            v.dnsServerIp = QStringLiteral("1.1.1.1");
            v.serverDomain = QString(33, u'd');
        },
        general);
    row(
        "server port", [](FormValues &v) { v.serverPort = QStringLiteral("x"); }, general);
    row(
        "inactivity time", [](FormValues &v) { v.iTime = QStringLiteral("70000"); }, general);
    row(
        "packing time", [](FormValues &v) { v.dTime.clear(); }, general);
    row(
        "DSize 32768", [](FormValues &v) { v.dSize = QStringLiteral("32768"); }, general);
    row(
        "DChar empty", [](FormValues &v) { v.dChar.clear(); }, general);
    row(
        "DChar g", [](FormValues &v) { v.dChar = QStringLiteral("g"); }, general);
    // A reset optional means no item is chosen in that control; each serial choice is required.
    row(
        "no speed", [](FormValues &v) { v.speed.reset(); }, general);
    row(
        "no data bits", [](FormValues &v) { v.dataBits.reset(); }, general);
    row(
        "no parity", [](FormValues &v) { v.parity.reset(); }, general);
    row(
        "no stop bits", [](FormValues &v) { v.stopBits.reset(); }, general);
    row(
        "no flow", [](FormValues &v) { v.flow.reset(); }, general);
    row(
        "code not hex", [](FormValues &v) { v.serialConfigCode[2] = QStringLiteral("zz"); },
        general);
    row(
        "PPPoE id empty",
        [](FormValues &v) {
            v.ipMethod = 2;
            v.pppoePass = QStringLiteral("p");
        },
        general);
    row(
        "PPPoE password of 33",
        [](FormValues &v) {
            v.ipMethod = 2;
            v.pppoeId = QStringLiteral("u");
            v.pppoePass = QString(33, u'p');
        },
        general);
    // The TCP password is enabled in validValues, so it must be 1 to 8 characters long.
    row(
        "TCP password empty", [](FormValues &v) { v.tcpPassword.clear(); }, general);
    row(
        "TCP password of 9", [](FormValues &v) { v.tcpPassword = QStringLiteral("123456789"); },
        general);
    row(
        "TCP password outside the code page",
        [](FormValues &v) { v.tcpPassword = QStringLiteral("\u4E2D"); }, general);
    // The fixed order decides which failure is reported.
    row(
        "IP before port",
        [](FormValues &v) {
            v.port.clear();
            v.ip.clear();
        },
        AddressBox::IP);
    // Port is checked before the server IP, so this pair yields the general failure rather than
    // the ServerIP box.
    row(
        "port before server IP",
        [](FormValues &v) {
            v.port.clear();
            v.serverIp.clear();
        },
        general);
    row(
        "subnet before gateway",
        [](FormValues &v) {
            v.gateway.clear();
            v.subnet.clear();
        },
        AddressBox::Subnet);
    // The server IP is checked before DSize, so its box is reported.
    row(
        "server IP before DSize",
        [](FormValues &v) {
            v.dSize.clear();
            v.serverIp.clear();
        },
        AddressBox::ServerIP);
}

// Applies the row's edit to a fresh valid form and reads it against the stored record. It expects
// no record, and a failedBox equal to the row's box, with nullopt meaning the general failure.
void TestSettingsReader::failures()
{
    QFETCH(Edit, edit);
    QFETCH(std::optional<AddressBox>, box);

    FormValues values = validValues();
    edit(values);
    const SettingsReading reading = readSettings(values, storedRecord());
    QVERIFY(!reading.record);
    QCOMPARE(reading.failedBox, box);
}

// Checks that nullopt maps to the general message and that each AddressBox maps to its own text.
void TestSettingsReader::messages()
{
    QCOMPARE(writeFailureMessage(std::nullopt), QStringLiteral("Valor do Parâmetro Inválido."));
    QCOMPARE(writeFailureMessage(AddressBox::IP), QStringLiteral("Endereço IP Inválido."));
    QCOMPARE(writeFailureMessage(AddressBox::Subnet),
             QStringLiteral("Máscara de Subrede Inválida."));
    QCOMPARE(writeFailureMessage(AddressBox::Gateway),
             QStringLiteral("Endereço de Gateway Inválido."));
    QCOMPARE(writeFailureMessage(AddressBox::ServerIP),
             QStringLiteral("Endereço IP do Servidor Inválido."));
    QCOMPARE(writeFailureMessage(AddressBox::DnsServerIP),
             QStringLiteral("Endereço IP do Servidor de DNS Inválido."));
}

// The test runs without a QApplication; the moc include supplies the meta-object code for the
// Q_OBJECT class defined in this .cpp.
QTEST_APPLESS_MAIN(TestSettingsReader)
#include "tst_settingsreader.moc"
