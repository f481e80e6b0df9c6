// The firmware command's checks and texts, without sockets or windows.
#include "firmware/FirmwareChecks.h"
#include "net/DottedAddress.h"
#include "protocol/Messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlane;

// Address, message-text, file and length-prefix checks as pure functions, with no sockets or
// windows.
class TestFirmwareChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fourPartAddress_data();
    void fourPartAddress();
    void unreachableMessage();
    void fileExists();
    void lengthPrefix_data();
    void lengthPrefix();
};

void TestFirmwareChecks::fourPartAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("board") << "10.77.0.11" << true;
    QTest::newRow("all zero") << "0.0.0.0" << true;
    QTest::newRow("all 255") << "255.255.255.255" << true;
    // Leading zeros are accepted, so "010" counts as a valid part.
    QTest::newRow("leading zeros") << "010.077.000.011" << true;
    QTest::newRow("three parts") << "10.77.0" << false;
    QTest::newRow("five parts") << "10.77.0.11.5" << false;
    QTest::newRow("trailing dot") << "10.77.0.11." << false;
    QTest::newRow("empty part") << "10..0.11" << false;
    QTest::newRow("empty text") << "" << false;
    QTest::newRow("part above 255") << "10.77.0.256" << false;
    QTest::newRow("negative part") << "10.77.-1.11" << false;
    QTest::newRow("not a number") << "10.77.x.11" << false;
    // A comma inside a part makes it fail, not just a value outside 0–255.
    QTest::newRow("fraction-like") << "10.77.0,5.11" << false;
    // An overflowing part must be refused rather than wrapped around into range.
    QTest::newRow("huge part") << "10.77.0.99999999999" << false;
}

void TestFirmwareChecks::fourPartAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsDottedAddress(text), valid);
}

void TestFirmwareChecks::unreachableMessage()
{
    // Lines end with CRLF, and the ping reply text is appended after the dashed line.
    const QString expected =
        QString::fromUtf8("O destino: 10.77.0.99 não pode ser alcançado.\r\n"
                          "Por favor verifique se o Vorlane se encontra na mesma subrede do PC!\r\n"
                          "\r\n"
                          "---------------------------------------------------\r\n"
                          "Mensagem de resposta do Ping: Request Timed Out");
    QCOMPARE(FirmwareText::unreachable(QStringLiteral("10.77.0.99"),
                                       QStringLiteral("Request Timed Out")),
             expected);
    QCOMPARE(FirmwareText::invalidAddress(), QString::fromUtf8("Endereço IP Inválido."));
    QCOMPARE(FirmwareText::missingFile(QStringLiteral("/x/fw.bin")),
             QString::fromUtf8("Não existe /x/fw.bin"));
}

void TestFirmwareChecks::fileExists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto make = [&dir](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    make(QStringLiteral("fw.bin"), QByteArray(100, 'x'));
    make(QStringLiteral("empty.bin"), QByteArray());
    make(QStringLiteral(".hidden.bin"), QByteArray(100, 'x'));

    QVERIFY(firmwareFileExists(dir.filePath(QStringLiteral("fw.bin"))));
    // An empty file still counts as existing; only the path is checked, not the size.
    QVERIFY(firmwareFileExists(dir.filePath(QStringLiteral("empty.bin"))));
    // A hidden file is refused even though it exists and has content.
    QVERIFY(!firmwareFileExists(dir.filePath(QStringLiteral(".hidden.bin"))));
    QVERIFY(!firmwareFileExists(dir.filePath(QStringLiteral("missing.bin"))));
    // A directory is not a firmware file, and neither is an empty path.
    QVERIFY(!firmwareFileExists(dir.path()));
    QVERIFY(!firmwareFileExists(QString()));
}

void TestFirmwareChecks::lengthPrefix_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("prefix");

    // Four bytes, most significant first: 2500 is 0x09C4, written as 00 00 09 c4.
    QTest::newRow("empty") << qint64(0) << QByteArray::fromHex("00000000");
    QTest::newRow("2500") << qint64(2500) << QByteArray::fromHex("000009c4");
    QTest::newRow("65535") << qint64(65535) << QByteArray::fromHex("0000ffff");
    QTest::newRow("65536") << qint64(65536) << QByteArray::fromHex("00010000");
    // 70000 is 0x11170, which spills into the third byte.
    QTest::newRow("70000") << qint64(70000) << QByteArray::fromHex("00011170");
    // MaxFirmwareLength fills all four bytes, so the prefix is all ones.
    QTest::newRow("largest") << MaxFirmwareLength << QByteArray::fromHex("ffffffff");
}

void TestFirmwareChecks::lengthPrefix()
{
    QFETCH(qint64, length);
    QFETCH(QByteArray, prefix);
    // The length is narrowed to 32 bits before the call, which is the prefix's own width.
    QCOMPARE(firmwareLengthPrefix(static_cast<std::uint32_t>(length)), prefix);
}

// No GUI application is needed, because no widgets are built here.
QTEST_GUILESS_MAIN(TestFirmwareChecks)
#include "tst_firmwarechecks.moc"
