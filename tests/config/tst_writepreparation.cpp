// A write prepared from a file and from FIELD=VALUE settings: the template rules, the
// window's readings, checks and messages naming the field, and the data-bits rule.

#include "config/WritePreparation.h"

#include <QTest>

using namespace vorlane;
using namespace Qt::StringLiterals;
using F = BoardConfig::Field;

namespace {

// A board as a search reports it: version 2.1, connected, with passwords of its own.
BoardConfig targetBoard()
{
    BoardConfig r;
    r.setMac({0x02, 0x00, 0x0A, 0x4D, 0x00, 0x0C});
    r.setByte(F::ClientMode, 2);
    r.setAddress(F::IP, {10, 77, 0, 12});
    r.setAddress(F::Subnet, {255, 255, 0, 0});
    r.setAddress(F::GW, {10, 77, 0, 1});
    r.setU16(F::Port, 4001);
    r.setAddress(F::ServerIP, {10, 77, 0, 1});
    r.setU16(F::ServerPort, 4001);
    r.setByte(F::Speed, 244);
    r.setByte(F::DataBits, 8);
    r.setByte(F::StopBits, 1);
    r.setByte(F::DChar, 13);
    r.setU16(F::DSize, 512);
    r.setByte(F::DebugOff, 1);
    r.setByte(F::Version, 2);
    r.setByte(F::Version + 1, 1);
    r.setByte(F::Connect, 1);
    r.setTextBytes(F::PPPoEPass, 32, "board-pppoe");
    r.setByte(F::TCPPassEnable, 1);
    r.setTextBytes(F::TCPPass, 8, "boardtcp");
    return r;
}

// Another board's settings, as a file holds them.
BoardConfig sourceBoard()
{
    // Starts from the target, so only the fields set below differ between the two boards.
    BoardConfig r = targetBoard();
    r.setMac({0x02, 0x00, 0x0A, 0x4D, 0x00, 0x0B});
    r.setByte(F::ClientMode, 0);
    r.setAddress(F::IP, {10, 77, 0, 11});
    r.setU16(F::Port, 5005);
    r.setByte(F::Speed, 255);
    r.setByte(F::DataBits, 7);
    r.setByte(F::Parity, 2);
    r.setByte(F::Flow, 2);
    r.setU16(F::ITime, 300);
    r.setByte(F::DebugOff, 0);
    // Version 3.0 differs from the target's 2.1, so the test can see that the write keeps the
    // board's own version.
    r.setByte(F::Version, 3);
    r.setByte(F::Version + 1, 0);
    r.setByte(F::DNSEnable, 1);
    r.setAddress(F::DNSServerIP, {8, 8, 8, 8});
    r.setTextBytes(F::ServerDomain, 32, "servidor.example");
    r.setByte(F::SCfgEnable, 1);
    r.setByte(F::SCfgCode + 1, 0x42);
    r.setTextBytes(F::PPPoEID, 32, "usuario");
    // The passwords differ from the target's, so the test can tell whether they came from the file
    // or were kept from the board.
    r.setTextBytes(F::PPPoEPass, 32, "file-pppoe");
    r.setTextBytes(F::TCPPass, 8, "filetcp");
    return r;
}

// Goes through toJson and fromJson, so prepareWrite sees what a saved file would give back, with
// or without its passwords.
ConfigFileContents fileOf(const BoardConfig &record, bool withSecrets)
{
    return *ConfigFile::fromJson(ConfigFile::toJson(record, withSecrets)).contents;
}

} // namespace

class TestWritePreparation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromFile_data();
    void fromFile();
    void settings_data();
    void settings();
};

void TestWritePreparation::fromFile_data()
{
    QTest::addColumn<bool>("withSecrets");
    QTest::addColumn<bool>("ipFromFile");
    // The two rows set both switches together: no secrets with the board's IP, or secrets with the
    // file's IP.
    QTest::newRow("without secrets, keeping the IP") << false << false;
    QTest::newRow("with secrets, IP from the file") << true << true;
}

void TestWritePreparation::fromFile()
{
    QFETCH(bool, withSecrets);
    QFETCH(bool, ipFromFile);
    const BoardConfig target = targetBoard();
    const BoardConfig source = sourceBoard();
    const ConfigFileContents file = fileOf(source, withSecrets);
    // The target serves as the template, and no FIELD=VALUE settings are given.
    const WritePreparation prepared = prepareWrite(target, &file, ipFromFile, {});
    QVERIFY2(prepared.record, qPrintable(prepared.error.message()));

    // The expected record is the file's, with the board's own MAC and version and Connect cleared.
    // It keeps the board's IP unless ipFromFile is set, and the board's passwords when the file
    // held none.
    BoardConfig expected = source;
    expected.setMac(target.mac());
    expected.setByte(F::Version, 2);
    expected.setByte(F::Version + 1, 1);
    expected.setByte(F::Connect, 0);
    if (!ipFromFile)
        expected.setAddress(F::IP, target.address(F::IP));
    if (!withSecrets) {
        expected.setTextBytes(F::PPPoEPass, 32, "board-pppoe");
        expected.setTextBytes(F::TCPPass, 8, "boardtcp");
    }
    // Comparing the whole records as hex gives a readable diff that points to the first byte that
    // differs.
    QCOMPARE(prepared.record->toBytes().toHex(), expected.toBytes().toHex());
}

void TestWritePreparation::settings_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("field");   // the failing field, or the field to look at
    QTest::addColumn<QString>("message"); // the failure's message, or empty
    QTest::addColumn<int>("byte");        // on success: the field's first byte
    // The general message covers failures that have no message of their own, such as a value out
    // of range.
    const QString general = u"Valor do Parâmetro Inválido."_s;
    // 1461 is 0x05B5, so a first byte of 0x05 shows the port is stored high byte first.
    QTest::newRow("port") << QStringList{u"Port=1461"_s} << u"Port"_s << QString() << 0x05;
    QTest::newRow("address of three parts")
        << QStringList{u"IP=192.168.1"_s} << u"IP"_s << u"Endereço IP Inválido."_s << 0;
    // 99999 does not fit in 16 bits, so the general message is expected here rather than the
    // IP-specific one in the row before.
    QTest::newRow("address part not a 16-bit number")
        << QStringList{u"IP=192.168.1.99999"_s} << u"IP"_s << general << 0;
    QTest::newRow("gateway") << QStringList{u"GW=10.0.0.256"_s} << u"GW"_s
                             << u"Endereço de Gateway Inválido."_s << 0;
    // DSize comes first and is also bad, yet Subnet is reported: checks follow the order of fields
    // in the write, not the order of the arguments.
    QTest::newRow("first failure in the write's order wins")
        << QStringList{u"DSize=32768"_s, u"Subnet=1.2.3"_s} << u"Subnet"_s
        << u"Máscara de Subrede Inválida."_s << 0;
    QTest::newRow("packing size above 32767")
        << QStringList{u"DSize=32768"_s} << u"DSize"_s << general << 0;
    // With DNS on, a bad server IP is still refused, under the server IP's own message.
    QTest::newRow("server IP checked with DNS on")
        << QStringList{u"DNSEnable=1"_s, u"ServerIP=x"_s, u"ServerDomain=a.example"_s}
        << u"ServerIP"_s << u"Endereço IP do Servidor Inválido."_s << 0;
    QTest::newRow("DNS on with an empty domain")
        << QStringList{u"DNSEnable=on"_s} << u"ServerDomain"_s << general << 0;
    QTest::newRow("PPPoE with an empty user")
        << QStringList{u"IPMethod=pppoe"_s} << u"PPPoEID"_s << general << 0;
    QTest::newRow("PPPoE user without PPPoE") << QStringList{u"PPPoEID=usuario"_s} << u"PPPoEID"_s
                                              << u"só é gravado com IPMethod=PPPoE"_s << 0;
    // IPMethod comes after PPPoEID in the arguments and still allows it. The first byte is the 'u'
    // of "usuario".
    QTest::newRow("PPPoE user named before PPPoE")
        << QStringList{u"PPPoEID=usuario"_s, u"IPMethod=PPPoE"_s, u"PPPoEPass=x"_s} << u"PPPoEID"_s
        << QString() << int('u');
    QTest::newRow("domain without DNS")
        << QStringList{u"ServerDomain=a.example"_s} << u"ServerDomain"_s
        << u"só é gravado com DNSEnable=1"_s << 0;
    QTest::newRow("TCP password with the password off")
        << QStringList{u"TCPPassEnable=0"_s, u"TCPPass=abc"_s} << u"TCPPass"_s
        << u"só é gravado com TCPPassEnable=1"_s << 0;
    QTest::newRow("TCP password of nine bytes")
        << QStringList{u"TCPPass=123456789"_s} << u"TCPPass"_s << general << 0;
    // The target holds a TCP password, and with the password turned off its first byte comes out
    // as 0.
    QTest::newRow("TCP password off writes zeros")
        << QStringList{u"TCPPassEnable=0"_s} << u"TCPPass"_s << QString() << 0;
    // "d" is read as hex, so its byte is 0x0D, which is 13.
    QTest::newRow("hex byte in either case")
        << QStringList{u"DChar=d"_s} << u"DChar"_s << QString() << 13;
    QTest::newRow("serial code box not hex")
        << QStringList{u"SCfgCode=07,ZZ,10"_s} << u"SCfgCode"_s << general << 0;
    // The speed list turns the entry 230400 into the byte 187 this row expects. 14400 in the next
    // row has no entry.
    QTest::newRow("speed entry") << QStringList{u"Speed=230400"_s} << u"Speed"_s << QString()
                                 << 187;
    QTest::newRow("speed without an entry") << QStringList{u"Speed=14400"_s} << u"Speed"_s
                                            << u"a lista não tem a entrada \"14400\""_s << 0;
    // Seven data bits alone change the parity byte to 1, the Ímpar entry, since no parity is not
    // offered with seven bits.
    QTest::newRow("seven data bits reset the parity to odd")
        << QStringList{u"DataBits=7"_s} << u"Parity"_s << QString() << 1;
    // Parity=Par comes first and still gives 2, because data bits are applied before parity
    // whatever the order of the arguments.
    QTest::newRow("parity after the data bits, whatever the order")
        << QStringList{u"Parity=Par"_s, u"DataBits=7"_s} << u"Parity"_s << QString() << 2;
    // The message lists only the entries left with seven data bits.
    QTest::newRow("no parity with seven data bits")
        << QStringList{u"DataBits=7"_s, u"Parity=Nenhum"_s} << u"Parity"_s
        << u"a lista não tem a entrada \"Nenhum\" (entradas: Ímpar, Par)"_s << 0;
    QTest::newRow("operation mode by name")
        << QStringList{u"ClientMode=cliente"_s} << u"ClientMode"_s << QString() << 0;
    QTest::newRow("unknown operation mode")
        << QStringList{u"ClientMode=Both"_s} << u"ClientMode"_s << u"entrada desconhecida"_s << 0;
    QTest::newRow("debug on") << QStringList{u"DebugOff=0"_s} << u"DebugOff"_s << QString() << 0;
    QTest::newRow("switch of a bad value")
        << QStringList{u"UDPMode=maybe"_s} << u"UDPMode"_s << u"esperado 1 ou 0"_s << 0;
    // MAC and Connect are refused whatever their value, because the program sets both itself.
    QTest::newRow("the board's own MAC") << QStringList{u"MAC=02:00:00:00:00:01"_s} << u"MAC"_s
                                         << u"definido pelo próprio Vorlane"_s << 0;
    QTest::newRow("Connect") << QStringList{u"Connect=1"_s} << u"Connect"_s
                             << u"definido pelo próprio Vorlane"_s << 0;
    QTest::newRow("unknown field")
        << QStringList{u"Baud=9600"_s} << u"Baud"_s << u"campo desconhecido"_s << 0;
    // Without an equals sign no field can be named, so the row expects no field in the error.
    QTest::newRow("no equals sign")
        << QStringList{u"Port"_s} << QString() << u"esperado CAMPO=VALOR"_s << 0;

    // Names as people type them: any case, without accents.
    QTest::newRow("field name in lower case")
        << QStringList{u"speed=115200"_s} << u"Speed"_s << QString() << 255;
    // The field's first byte is the first part of the address, 192.
    QTest::newRow("field name in mixed case")
        << QStringList{u"Gw=192.168.0.1"_s} << u"GW"_s << QString() << 192;
    QTest::newRow("list entry without its accent")
        << QStringList{u"Parity=Impar"_s} << u"Parity"_s << QString() << 1;
    QTest::newRow("list entry in capitals without its accent")
        << QStringList{u"parity=IMPAR"_s} << u"Parity"_s << QString() << 1;
    // The same field is set twice, the second time in lower case and without its accent, and the
    // row expects byte 0.
    QTest::newRow("option without its accent")
        << QStringList{u"IPMethod=DHCP"_s, u"ipmethod=estatico"_s} << u"IPMethod"_s << QString()
        << 0;
    QTest::newRow("data bits in lower case still picked before the parity")
        << QStringList{u"parity=par"_s, u"databits=7"_s} << u"Parity"_s << QString() << 2;
    // The error names the field by its own spelling, PPPoEID, not as it was typed.
    QTest::newRow("field in lower case that the write would not read")
        << QStringList{u"pppoeid=usuario"_s} << u"PPPoEID"_s
        << u"campo \"PPPoEID\": só é gravado com IPMethod=PPPoE"_s << 0;
    QTest::newRow("failure named by the field's own name")
        << QStringList{u"dsize=40000"_s} << u"DSize"_s << u"campo \"DSize\": "_s + general << 0;
    QTest::newRow("entry that is not there, accents aside")
        << QStringList{u"Flow=Xon"_s} << u"Flow"_s << u"a lista não tem a entrada \"Xon\""_s << 0;

    // An unknown field: the nearest one, or the list of fields when none is near.
    QTest::newRow("one letter missing") << QStringList{u"Sped=9600"_s} << u"Sped"_s
                                        << u"campo desconhecido; quis dizer \"Speed\"?"_s << 0;
    QTest::newRow("two letters swapped") << QStringList{u"Pairty=Par"_s} << u"Pairty"_s
                                         << u"campo desconhecido; quis dizer \"Parity\"?"_s << 0;
    // A name longer than the field's is still matched to Subnet.
    QTest::newRow("a longer name than the field's")
        << QStringList{u"SubnetMask=255.0.0.0"_s} << u"SubnetMask"_s
        << u"campo desconhecido; quis dizer \"Subnet\"?"_s << 0;
    QTest::newRow("misspelt in another case")
        << QStringList{u"serverprot=1"_s} << u"serverprot"_s
        << u"campo desconhecido; quis dizer \"ServerPort\"?"_s << 0;
    // With no field near enough, the message lists the settable fields in the write's order,
    // starting with ClientMode.
    QTest::newRow("nothing near: the fields that can be set")
        << QStringList{u"Baud=9600"_s} << u"Baud"_s
        << u"campo desconhecido (campos: ClientMode, IP, Subnet, GW, Port,"_s << 0;
    // A lone "ip" is taken as a field typed apart from its value. The message shows the expected
    // form using the field's own name.
    QTest::newRow("a blank instead of the equals sign")
        << QStringList{u"ip"_s} << QString()
        << u"esperado CAMPO=VALOR num só argumento, sem espaço em volta do \"=\" (como IP=VALOR)"_s
        << 0;
}

void TestWritePreparation::settings()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QFETCH(int, byte);
    // There is no file and no IP from a file, so the target record is the template and only the
    // settings change it.
    const WritePreparation prepared = prepareWrite(targetBoard(), nullptr, false, settings);
    // A non-empty message marks a failure row: no record is made, and the error names the field.
    if (!message.isEmpty()) {
        QVERIFY(!prepared.record);
        QCOMPARE(prepared.error.field, field);
        QVERIFY2(prepared.error.message().contains(message), qPrintable(prepared.error.message()));
        return;
    }
    QVERIFY2(prepared.record, qPrintable(prepared.error.message()));
    // findRecordField turns the field's name into its offset in the record, and only that field's
    // first byte is checked.
    QCOMPARE(int(prepared.record->byte(findRecordField(field)->offset)), byte);
    // The board keeps what it sets itself; Connect goes out as 0.
    QCOMPARE(prepared.record->mac(), targetBoard().mac());
    QCOMPARE(prepared.record->byte(F::Connect), std::uint8_t{0});
}

QTEST_GUILESS_MAIN(TestWritePreparation)
#include "tst_writepreparation.moc"
