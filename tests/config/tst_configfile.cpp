// The configuration file format: exact round trips of any record, the readable forms, the
// messages for bad files, the template rules and the file's permissions.

#include "SaveDestination.h"
#include "config/ConfigFile.h"
#include "config/FileSaver.h"
#include "config/FileTrust.h"
#ifdef Q_OS_WIN
#include "WindowsAccess.h"
#endif

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/stat.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using F = BoardConfig::Field;

using RecordChange = std::function<void(BoardConfig &)>;
// Registers the std::function type with Qt's meta-type system so that it can be a QTest data
// column, as readableForms_data's change column needs.
Q_DECLARE_METATYPE(RecordChange)

namespace {

// A record whose bytes are random, with many of them pulled to the small values that the
// readable forms use (0, 1, 2, table codes), so that both forms of every field are met.
BoardConfig randomRecord(QRandomGenerator &random)
{
    // 0 is listed three times, so it comes up most often; 160, 244 and 187 are the codes that
    // speedAsNumber_data pairs with 1200, 9600 and 230400 bit/s.
    static constexpr std::uint8_t Nice[] = {0, 0, 0, 1, 2, 7, 8, 160, 244, 187};
    BoardConfig record;
    for (int i = 0; i < BoardConfig::Size; ++i) {
        // Each byte is a coin flip between one of the listed values and any byte from 0 to 255, so
        // every value stays possible.
        const bool nice = random.bounded(2) == 0;
        record.setByte(i, nice ? Nice[random.bounded(int(std::size(Nice)))]
                               : static_cast<std::uint8_t>(random.bounded(256)));
    }
    return record;
}

// Every expected value in readableForms rests on one of these bytes, and the template, saving and
// secrets tests start from this record.
BoardConfig sampleRecord()
{
    BoardConfig r;
    r.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, 0xFF});
    r.setByte(F::ClientMode, 1);
    r.setAddress(F::IP, {192, 168, 0, 7});
    r.setAddress(F::Subnet, {255, 255, 255, 0});
    r.setU16(F::Port, 1461);
    // 187 is written as the speed text "230400" and not as the number.
    r.setByte(F::Speed, 187);
    r.setByte(F::DataBits, 7);
    // readableForms expects parity 2 as "Par" and ClientMode 1 as "Misto".
    r.setByte(F::Parity, 2);
    r.setByte(F::StopBits, 1);
    // 10 is written as the hex text "0A".
    r.setByte(F::DChar, 10);
    r.setByte(F::Version, 2);
    // The two version bytes 2 and 10 read as "2.10", so the second part is written in decimal.
    r.setByte(F::Version + 1, 10);
    r.setByte(F::IPMethod, 2);
    r.setByte(F::UDPMode, 1);
    // The two escaped bytes must come back as the "ção" that readableForms expects, so the text
    // goes through the file's code page.
    r.setTextBytes(F::ServerDomain, 32, "Porto Alegre \xE7\xE3o");
    // SCfgCode spans three bytes; badFiles refuses an array of two.
    r.setByte(F::SCfgCode, 7);
    r.setByte(F::SCfgCode + 1, 255);
    r.setByte(F::SCfgCode + 2, 16);
    // Both secrets are plain words, so secretsOnlyWhenAsked can search the written JSON for them;
    // the TCP password fills all 8 bytes, leaving no terminating zero.
    r.setTextBytes(F::PPPoEPass, 32, "segredo");
    r.setTextBytes(F::TCPPass, 8, "12345678");
    return r;
}

// An invalid document or a missing "record" key gives an empty object, so a later value() lookup
// is undefined and the comparison fails instead of crashing.
QJsonObject recordOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().value(QLatin1String("record")).toObject();
}

// A valid file with one field of its record replaced (or removed, for an undefined value).
QByteArray withField(const QString &name, const QJsonValue &value)
{
    // Starts from sampleRecord written with secrets, so every field is present and the only fault
    // in the file is the one field changed here.
    QJsonObject document =
        QJsonDocument::fromJson(ConfigFile::toJson(sampleRecord(), true)).object();
    QJsonObject record = document.value(QLatin1String("record")).toObject();
    if (value.isUndefined())
        record.remove(name);
    else
        record.insert(name, value);
    document.insert(QStringLiteral("record"), record);
    return QJsonDocument(document).toJson();
}

} // namespace

class TestConfigFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anyRecordRoundTripsExactly();
    void readableForms_data();
    void readableForms();
    void secretsOnlyWhenAsked();
    void speedAsNumber_data();
    void speedAsNumber();
    void badFiles_data();
    void badFiles();
    void templateKeepsTheBoardsIdentity_data();
    void templateKeepsTheBoardsIdentity();
    void savedOwnerOnlyAndWhole();
    void savingRefusesLinksAndSpecialFiles_data();
    void savingRefusesLinksAndSpecialFiles();
    void usualAccessFollowsTheUmask();
    void filesOthersCanChange_data();
    void filesOthersCanChange();
};

// Writes 3000 records (first the default, then random ones) and reads each back; if any byte
// changes, the failure shows both records in hex.
void TestConfigFile::anyRecordRoundTripsExactly()
{
    // A fixed seed gives every run the same records, so a failure repeats.
    QRandomGenerator random(20261213);
    for (int n = 0; n < 3000; ++n) {
        const BoardConfig record = n == 0 ? BoardConfig() : randomRecord(random);
        const ConfigFileReading reading = ConfigFile::fromJson(ConfigFile::toJson(record, true));
        QVERIFY2(reading.contents, qPrintable(reading.error.message()));
        if (reading.contents->record != record)
            QFAIL(qPrintable(
                QStringLiteral("record %1 changed: %2 became %3")
                    .arg(n)
                    .arg(QString::fromLatin1(record.toBytes().toHex()),
                         QString::fromLatin1(reading.contents->record.toBytes().toHex()))));
        // The records are written with secrets, so reading must report both passwords as present.
        QVERIFY(reading.contents->hasPppoePass && reading.contents->hasTcpPass);
    }
}

void TestConfigFile::readableForms_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<RecordChange>("change");
    QTest::addColumn<QJsonValue>("value");
    // The no-op change checks the sample record as it is.
    const auto none = [](BoardConfig &) {
    };
    QTest::newRow("MAC") << "MAC" << RecordChange(none) << QJsonValue(u"02:1A:0B:C4:00:FF"_s);
    QTest::newRow("address") << "IP" << RecordChange(none) << QJsonValue(u"192.168.0.7"_s);
    QTest::newRow("16-bit number") << "Port" << RecordChange(none) << QJsonValue(1461);
    QTest::newRow("choice by entry name")
        << "ClientMode" << RecordChange(none) << QJsonValue(u"Misto"_s);
    QTest::newRow("parity entry") << "Parity" << RecordChange(none) << QJsonValue(u"Par"_s);
    // Method 0 is the entry with an accented letter, so the check also covers non-ASCII entry
    // names.
    QTest::newRow("IP method with accent")
        << "IPMethod" << RecordChange([](BoardConfig &r) { r.setByte(F::IPMethod, 0); })
        << QJsonValue(u"Estático"_s);
    // A byte outside the choice list is written as a bare number and not refused, which the round
    // trip needs.
    QTest::newRow("choice out of the list stays raw")
        << "Flow" << RecordChange([](BoardConfig &r) { r.setByte(F::Flow, 9); }) << QJsonValue(9);
    QTest::newRow("230400 by its odd code")
        << "Speed" << RecordChange(none) << QJsonValue(u"230400"_s);
    // Code 0 names no speed, so it stays a bare number; speedAsNumber reads such a number back as
    // the same raw code.
    QTest::newRow("unknown speed code stays raw")
        << "Speed" << RecordChange([](BoardConfig &r) { r.setByte(F::Speed, 0); }) << QJsonValue(0);
    QTest::newRow("hex byte") << "DChar" << RecordChange(none) << QJsonValue(u"0A"_s);
    QTest::newRow("version") << "Version" << RecordChange(none) << QJsonValue(u"2.10"_s);
    QTest::newRow("flag") << "UDPMode" << RecordChange(none) << QJsonValue(true);
    // A flag byte of 2 is neither true nor false, so it is written as the number.
    QTest::newRow("flag of 2 stays raw")
        << "DNSEnable" << RecordChange([](BoardConfig &r) { r.setByte(F::DNSEnable, 2); })
        << QJsonValue(2);
    QTest::newRow("text in the code page")
        << "ServerDomain" << RecordChange(none) << QJsonValue(u"Porto Alegre ção"_s);
    // All 8 bytes are text with no zero after them, and the value is still a plain string.
    QTest::newRow("full text without a zero")
        << "TCPPass" << RecordChange(none) << QJsonValue(u"12345678"_s);
    // A byte after the zero can't be shown as text, so the whole 32-byte field is written as 64
    // hex digits: 6162 for "ab", 58 zeros, then 41 for the last byte.
    QTest::newRow("bytes after the zero kept as hex")
        << "PPPoEID" << RecordChange([](BoardConfig &r) {
               r.setTextBytes(F::PPPoEID, 32, "ab");
               r.setByte(F::PPPoEID + 31, 0x41);
           })
        << QJsonValue(
               QJsonObject{{u"hex"_s, QStringLiteral("6162") + QString(58, u'0') + u"41"_s}});
}

void TestConfigFile::readableForms()
{
    QFETCH(QString, field);
    QFETCH(RecordChange, change);
    QFETCH(QJsonValue, value);
    BoardConfig record = sampleRecord();
    change(record);
    // Only the one key in each row is compared, so the other fields don't affect it.
    QCOMPARE(recordOf(ConfigFile::toJson(record, true)).value(field), value);
}

// Without secrets the passwords are absent both as keys and as text, and reading such a file
// reports neither as present; in templateKeepsTheBoardsIdentity such a file leaves the target's
// passwords in place.
void TestConfigFile::secretsOnlyWhenAsked()
{
    const QByteArray json = ConfigFile::toJson(sampleRecord(), false);
    QVERIFY(!json.contains("segredo") && !json.contains("12345678"));
    const QJsonObject record = recordOf(json);
    QVERIFY(!record.contains(u"PPPoEPass"_s) && !record.contains(u"TCPPass"_s));
    const ConfigFileReading reading = ConfigFile::fromJson(json);
    QVERIFY2(reading.contents, qPrintable(reading.error.message()));
    QVERIFY(!reading.contents->hasPppoePass && !reading.contents->hasTcpPass);
}

// A number is read as a listed speed first, then as a raw code from 0 to 255: 9600 becomes 244, 7
// names no speed and stays 7, and 244 is not a listed speed, so it stays the code 244.
void TestConfigFile::speedAsNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("code");
    QTest::newRow("9600 bit/s") << 9600.0 << 244;
    QTest::newRow("1200 bit/s") << 1200.0 << 160;
    QTest::newRow("230400 bit/s, the odd code") << 230400.0 << 187;
    QTest::newRow("raw code of no listed speed") << 7.0 << 7;
    QTest::newRow("raw code 0") << 0.0 << 0;
    QTest::newRow("raw code of a listed speed") << 244.0 << 244;
    QTest::newRow("raw code 255") << 255.0 << 255;
}

// Only Speed is replaced in an otherwise valid file, so a failed read here comes from the speed
// value.
void TestConfigFile::speedAsNumber()
{
    QFETCH(double, value);
    QFETCH(int, code);
    const ConfigFileReading reading = ConfigFile::fromJson(withField(u"Speed"_s, value));
    QVERIFY2(reading.contents, qPrintable(reading.error.message()));
    QCOMPARE(int(reading.contents->record.byte(F::Speed)), code);
}

// Each row gives a bad file, the field the error must name (empty when the document as a whole is
// at fault) and a part of the message.
void TestConfigFile::badFiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("problem"); // a part of the message
    const QJsonValue undefined(QJsonValue::Undefined);
    QTest::newRow("not JSON") << QByteArray("format: vorlane") << QString()
                              << u"não é um documento JSON"_s;
    QTest::newRow("not an object") << QByteArray("[1, 2]") << QString() << u"não é um objeto"_s;
    QTest::newRow("other format") << QByteArray(
                                         R"({"format": "other", "version": 1, "record": {}})")
                                  << u"format"_s << u"não é um arquivo de configuração"_s;
    // Version 2 is refused even though the format name is right.
    QTest::newRow("unknown format version")
        << QByteArray(R"({"format": "vorlane-config", "version": 2, "record": {}})") << u"version"_s
        << u"versão de formato desconhecida"_s;
    // Unknown keys are refused at the top level as well as inside the record.
    QTest::newRow("unknown top-level field")
        << QByteArray(R"({"format": "vorlane-config", "version": 1, "record": {}, "x": 1})")
        << u"x"_s << u"campo desconhecido"_s;
    QTest::newRow("unknown field")
        << withField(u"Baud"_s, 9600) << u"Baud"_s << u"campo desconhecido"_s;
    // Keys are exact; a near miss is named.
    QTest::newRow("field in another case") << withField(u"speed"_s, u"9600"_s) << u"speed"_s
                                           << u"campo desconhecido; quis dizer \"Speed\"?"_s;
    // A misspelt key gets a suggestion too, here for two swapped letters.
    QTest::newRow("misspelt top-level field")
        << QByteArray(R"({"format": "vorlane-config", "version": 1, "recrod": {}})") << u"recrod"_s
        << u"campo desconhecido; quis dizer \"record\"?"_s;
    // An undefined value removes the key, so the field is missing.
    QTest::newRow("missing field")
        << withField(u"Subnet"_s, undefined) << u"Subnet"_s << u"ausente"_s;
    // Types are strict: a port given as text is refused even though the text holds digits.
    QTest::newRow("number as text") << withField(u"Port"_s, u"4001"_s) << u"Port"_s
                                    << u"tipo errado: esperado número, encontrado texto"_s;
    // 65536 is one past the 16-bit range given in the message.
    QTest::newRow("16-bit out of range")
        << withField(u"Port"_s, 65536) << u"Port"_s << u"fora do intervalo (0 a 65535)"_s;
    // -1 is refused for its range, not its type.
    QTest::newRow("negative") << withField(u"ITime"_s, -1) << u"ITime"_s << u"fora do intervalo"_s;
    // 1.5 is a JSON number but not a whole one.
    QTest::newRow("fraction") << withField(u"DTime"_s, 1.5) << u"DTime"_s
                              << u"não é um número inteiro"_s;
    QTest::newRow("byte out of range")
        << withField(u"DataBits"_s, 256) << u"DataBits"_s << u"fora do intervalo (0 a 255)"_s;
    // 14400 is not a listed speed and is above 255, so neither reading applies, and the message
    // quotes the value.
    QTest::newRow("number neither a listed speed nor a code")
        << withField(u"Speed"_s, 14400) << u"Speed"_s
        << u"nem uma velocidade da lista (1200 a 230400) nem um código bruto (0 a 255): 14400"_s;
    // 256 is one past the raw code range.
    QTest::newRow("speed code above a byte")
        << withField(u"Speed"_s, 256) << u"Speed"_s << u"nem uma velocidade da lista"_s;
    QTest::newRow("speed number not whole")
        << withField(u"Speed"_s, 9600.5) << u"Speed"_s << u"não é um número inteiro"_s;
    // As text, a speed must be a listed one; the text is not read as a raw code.
    QTest::newRow("unknown speed")
        << withField(u"Speed"_s, u"14400"_s) << u"Speed"_s << u"velocidade desconhecida"_s;
    QTest::newRow("unknown entry")
        << withField(u"Parity"_s, u"Even"_s) << u"Parity"_s << u"entrada desconhecida \"Even\""_s;
    QTest::newRow("bad address") << withField(u"GW"_s, u"10.0.0.256"_s) << u"GW"_s
                                 << u"não é um endereço"_s;
    QTest::newRow("bad MAC") << withField(u"MAC"_s, u"02:1A:0B:C4:00"_s) << u"MAC"_s
                             << u"não é um MAC"_s;
    QTest::newRow("flag as text") << withField(u"UDPMode"_s, u"yes"_s) << u"UDPMode"_s
                                  << u"tipo errado"_s;
    // Characters the code page can't hold are refused, not replaced.
    QTest::newRow("text outside the code page") << withField(u"ServerDomain"_s, u"東京.example"_s)
                                                << u"ServerDomain"_s << u"página de código"_s;
    // Nine bytes are one more than TCPPass's 8, and the message gives both lengths.
    QTest::newRow("text too long") << withField(u"TCPPass"_s, u"123456789"_s) << u"TCPPass"_s
                                   << u"texto longo demais: 9 bytes, no máximo 8"_s;
    // The hex form must cover the whole 32-byte field, so 4 digits are refused.
    QTest::newRow("hex of the wrong length")
        << withField(u"PPPoEID"_s, QJsonObject{{u"hex"_s, u"6162"_s}}) << u"PPPoEID"_s
        << u"esperados 64 dígitos"_s;
    QTest::newRow("serial code of two bytes")
        << withField(u"SCfgCode"_s, QJsonArray{u"07"_s, u"FF"_s}) << u"SCfgCode"_s
        << u"esperados três bytes"_s;
    // G is not a hex digit.
    QTest::newRow("bad hex digit")
        << withField(u"DChar"_s, u"0G"_s) << u"DChar"_s << u"hexadecimais"_s;
}

// A bad file yields no contents; when a field is named, the message must begin with that field's
// name in quotes.
void TestConfigFile::badFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(QString, problem);
    const ConfigFileReading reading = ConfigFile::fromJson(json);
    QVERIFY(!reading.contents);
    QCOMPARE(reading.error.field, field);
    QVERIFY2(reading.error.message().contains(problem), qPrintable(reading.error.message()));
    if (!field.isEmpty())
        QVERIFY(reading.error.message().startsWith(QStringLiteral("campo \"%1\": ").arg(field)));
}

void TestConfigFile::templateKeepsTheBoardsIdentity_data()
{
    QTest::addColumn<bool>("withSecrets");
    QTest::addColumn<bool>("ipFromFile");
    QTest::newRow("file without secrets") << false << false;
    QTest::newRow("file with secrets") << true << false;
    QTest::newRow("IP from the file") << false << true;
}

// Applies a file made from sampleRecord to a random target, then checks which bytes come from
// each.
void TestConfigFile::templateKeepsTheBoardsIdentity()
{
    QFETCH(bool, withSecrets);
    QFETCH(bool, ipFromFile);
    const BoardConfig source = sampleRecord();
    // A fixed seed keeps the target the same in every run.
    QRandomGenerator random(7);
    const BoardConfig target = randomRecord(random);
    const auto file = ConfigFile::fromJson(ConfigFile::toJson(source, withSecrets)).contents;
    QVERIFY(file);
    const BoardConfig result = ConfigFile::applyTemplate(*file, target, ipFromFile);

    // Compares raw byte ranges, so bytes that a readable form would hide are checked too.
    const auto from = [&](const BoardConfig &r, int offset, int width) {
        return r.toBytes().mid(offset, width);
    };
    // The MAC and both version bytes stay the target's in every row.
    QCOMPARE(result.mac(), target.mac());
    QCOMPARE(from(result, F::Version, 2), from(target, F::Version, 2));
    // The IP comes from the file only when ipFromFile is set.
    QCOMPARE(result.address(F::IP), (ipFromFile ? source : target).address(F::IP));
    // The passwords come from the file only when it was written with them.
    QCOMPARE(from(result, F::PPPoEPass, 32), from(withSecrets ? source : target, F::PPPoEPass, 32));
    QCOMPARE(from(result, F::TCPPass, 8), from(withSecrets ? source : target, F::TCPPass, 8));
    // Everything else is the file's.
    for (const int offset : {F::ClientMode, F::Subnet, F::Port, F::Speed, F::ServerDomain,
                             F::SCfgCode, F::PPPoEID, F::UDPMode, F::Connect})
        QCOMPARE(result.byte(offset), source.byte(offset));
}

void TestConfigFile::savedOwnerOnlyAndWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"board.json"_s);
    {
        // An existing file open to everyone: replaced, and owner-only afterwards.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
#ifdef Q_OS_WIN
        // Windows: gives everyone write access, which the save must take away.
        QVERIFY(WindowsAccess::allowWrite(path, WindowsAccess::Everyone));
#else
        // Group and others can read it, so the save must narrow it to the owner.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadOther | QFileDevice::ReadGroup));
#endif
    }
    QString error;
    // Saving without secrets replaces the existing file.
    QVERIFY2(ConfigFile::save(path, sampleRecord(), false, &error), qPrintable(error));
#ifdef Q_OS_WIN
    QCOMPARE(WindowsAccess::accessList(path).entries, WindowsAccess::ownerAlone());
#else
    // On POSIX, Qt's ReadUser and WriteUser repeat the owner bits for the current user, so this is
    // owner read and write only.
    QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser);
#endif
    const ConfigFileReading reading = ConfigFile::load(path);
    QVERIFY2(reading.contents, qPrintable(reading.error.message()));
    QCOMPARE(reading.contents->record.macText(), u"02:1A:0B:C4:00:FF"_s);

    // A path in a folder that does not exist must fail and fill in the error.
    QVERIFY(
        !ConfigFile::save(dir.filePath(u"missing/board.json"_s), sampleRecord(), false, &error));
    QVERIFY(!error.isEmpty());
}

void TestConfigFile::savingRefusesLinksAndSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("link to a file") << u"link"_s << u"link simbólico"_s;
    QTest::newRow("link to nothing") << u"dangling"_s << u"link simbólico"_s;
    QTest::newRow("link to a folder") << u"folder-link"_s << u"link simbólico"_s;
    QTest::newRow("folder") << u"folder"_s << u"não é um arquivo comum"_s;
    QTest::newRow("named pipe") << u"fifo"_s << u"não é um arquivo comum"_s;
}

void TestConfigFile::savingRefusesLinksAndSpecialFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // SaveDestination reports which kinds this platform can make; the others skip.
    if (!test::SaveDestination::canMake(kind))
        QSKIP("Windows: QFile::link makes a shortcut, an ordinary file, and there are no FIFOs");
    QTemporaryDir dir;
    const test::SaveDestination destination(dir.path(), kind);
    QVERIFY(destination.ok);
    const QString &path = destination.path;

    // Both access modes refuse the same destinations, and ConfigFile::save does too.
    for (const auto access : {FileSaver::Access::OwnerOnly, FileSaver::Access::Usual}) {
        QString error;
        QVERIFY(!FileSaver::save(path, "new", access, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }
    QString error;
    QVERIFY(!ConfigFile::save(path, sampleRecord(), true, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(destination.targetKept());
    // Whatever the kind, no file may appear inside the folder.
    QVERIFY(QDir(dir.filePath(u"folder"_s)).isEmpty());
    // Nothing left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{u"destination"_s, u"folder"_s, u"someone-elses"_s}));
}

void TestConfigFile::usualAccessFollowsTheUmask()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX modes and the umask: tst_privatefiles_windows tests Windows' access lists");
#else
    QTemporaryDir dir;
    const QString created = dir.filePath(u"list.csv"_s);
    const QString existing = dir.filePath(u"old.csv"_s);
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup));
    }
    // umask returns the mask it replaces; it is restored straight after both saves, so nothing
    // outside this test sees 022.
    const mode_t saved = ::umask(022);
    QString error;
    const bool savedNew = FileSaver::save(created, "a;b\n", FileSaver::Access::Usual, &error);
    const bool savedOld = FileSaver::save(existing, "a;b\n", FileSaver::Access::Usual, &error);
    const mode_t during = ::umask(saved);
    QVERIFY2(savedNew && savedOld, qPrintable(error));
    QCOMPARE(during, mode_t(022)); // given back as it was
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(created).constData(), &info), 0);
    // A new file takes 0666 less the umask 022, which is 0644.
    QCOMPARE(info.st_mode & 0777, mode_t(0644));
    QCOMPARE(::stat(QFile::encodeName(existing).constData(), &info), 0);
    // The existing file keeps its own 0640 and does not take the umask's mode, but its contents
    // are still replaced.
    QCOMPARE(info.st_mode & 0777, mode_t(0640));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a;b\n"));
#endif
}

void TestConfigFile::filesOthersCanChange_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QStringList>("reasons"); // one part of each warning, in order
    QTest::newRow("owner only") << 0600 << 0700 << QStringList();
    // Others may read here; only write access to the file or the folder leads to a warning.
    QTest::newRow("readable by all") << 0644 << 0755 << QStringList();
    QTest::newRow("group may write")
        << 0660 << 0700
        << QStringList{u"outros usuários podem alterar este arquivo (permissões 0660)"_s};
    QTest::newRow("everyone may write")
        << 0602 << 0700
        << QStringList{u"outros usuários podem alterar este arquivo (permissões 0602)"_s};
    QTest::newRow("folder open to everyone")
        << 0600 << 0777 << QStringList{u"outros usuários podem trocar este arquivo (a pasta "_s};
    // The sticky bit stops others from removing or renaming files they don't own, so the open
    // folder gives no warning.
    QTest::newRow("folder open to everyone, sticky") << 0600 << 01777 << QStringList();
    // Both warnings come, the file's first and then the folder's.
    QTest::newRow("both") << 0666 << 0770
                          << QStringList{u"(permissões 0666)"_s, u"tem permissões 0770)"_s};
}

void TestConfigFile::filesOthersCanChange()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX modes: tst_privatefiles_windows tests the warning from Windows' access lists");
#else
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(QStringList, reasons);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"shared"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"shared"_s));
    const QString path = folder + u"/board.json"_s;
    QString error;
    // Saves owner-only, then chmod sets the row's exact modes, without the umask.
    QVERIFY2(ConfigFile::save(path, sampleRecord(), false, &error), qPrintable(error));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);

    // Every warning begins with "aviso: " and the path, and holds its reason in the order of the
    // row.
    const QStringList warnings = FileTrust::warnings(path);
    QCOMPARE(warnings.size(), reasons.size());
    for (qsizetype i = 0; i < reasons.size(); ++i) {
        QVERIFY2(warnings[i].startsWith(u"aviso: "_s + path + u": "_s), qPrintable(warnings[i]));
        QVERIFY2(warnings[i].contains(reasons[i]), qPrintable(warnings[i]));
    }
    // Reading the file warns the same, and still reads it.
    const ConfigFileReading reading = ConfigFile::load(path);
    QVERIFY(reading.contents);
    // load gives the same warnings as FileTrust and still returns the contents.
    QCOMPARE(reading.warnings, warnings);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
#endif
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
