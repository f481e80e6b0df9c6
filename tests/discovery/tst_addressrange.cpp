// Address ranges as typed (CIDR or FIRST-LAST) and the saved sites that hold them.

#include "discovery/AddressRange.h"
#include "discovery/RangeSites.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// Converts dotted text to a 32-bit IPv4 address in host order, the form the AddressRange pairs
// below take.
quint32 ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

// The lines as written, whatever ends them: the sites file is a text file, CRLF on Windows.
QByteArray readAll(const QString &path)
{
    // Text mode turns CRLF into \n on read, so the expected bytes below hold on every platform.
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    // Written without Text mode, so the file holds exactly the bytes given. A short write counts
    // as a failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestAddressRange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void merge();
    void sites_data();
    void sites();
    void addKeepsCommentsAndReplaces();
};

void TestAddressRange::parse_data()
{
    QTest::addColumn<QString>("text");
    // An empty first marks a refused text, and refusal then holds a fragment of the expected
    // message.
    QTest::addColumn<QString>("first"); // empty: refused
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("refusal"); // part of the message

    // A /24 spans 256 addresses, but its first and last are dropped, leaving .1 to .254.
    QTest::newRow("a /24 without its network and broadcast addresses")
        << u"10.1.2.0/24"_s << u"10.1.2.1"_s << u"10.1.2.254"_s << QString();
    QTest::newRow("host bits ignored, blanks around")
        << u" 10.1.2.77/24 "_s << u"10.1.2.1"_s << u"10.1.2.254"_s << QString();
    // A /31 and a /32 have no network or broadcast address to drop, so all their addresses are
    // kept.
    QTest::newRow("a /31 is both its addresses")
        << u"10.1.2.5/31"_s << u"10.1.2.4"_s << u"10.1.2.5"_s << QString();
    QTest::newRow("a /32 is one address")
        << u"10.1.2.5/32"_s << u"10.1.2.5"_s << u"10.1.2.5"_s << QString();
    QTest::newRow("a /16 is allowed")
        << u"10.9.0.0/16"_s << u"10.9.0.1"_s << u"10.9.255.254"_s << QString();
    QTest::newRow("a /15 is larger than a /16")
        << u"10.8.0.0/15"_s << QString() << QString() << u"faixa maior que uma /16"_s;
    QTest::newRow("first to last")
        << u"10.0.0.7-10.0.1.3"_s << u"10.0.0.7"_s << u"10.0.1.3"_s << QString();
    QTest::newRow("65536 addresses from first to last")
        << u"10.0.0.0-10.0.255.255"_s << u"10.0.0.0"_s << u"10.0.255.255"_s << QString();
    QTest::newRow("65537 addresses from first to last")
        << u"10.0.0.0-10.1.0.0"_s << QString() << QString() << u"faixa maior que uma /16"_s;
    QTest::newRow("the whole space")
        << u"0.0.0.0-255.255.255.255"_s << QString() << QString() << u"faixa maior que uma /16"_s;
    QTest::newRow("last before first")
        << u"10.0.0.9-10.0.0.1"_s << QString() << QString() << u"vem antes do primeiro"_s;
    QTest::newRow("one address") << u"10.0.0.9"_s << u"10.0.0.9"_s << u"10.0.0.9"_s << QString();
    // Each bad text gets its own row, named after the text, and expects the generic refusal.
    for (const QString &bad : {u"abc"_s, u"10.0.0.0/33"_s, u"10.0.0.0/"_s, u"10.0.0.256/24"_s,
                               u"10.0.0/24"_s, u"10.0.0.0/+8"_s, u"10.0.0.1-"_s, u""_s})
        QTest::addRow("not a range: \"%s\"", qPrintable(bad))
            << bad << QString() << QString() << u"não é uma faixa como 192.168.0.0/24"_s;
}

void TestAddressRange::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, refusal);
    const auto parsed = parseAddressRange(text);
    const QString *message = std::get_if<QString>(&parsed);
    const AddressRange *range = std::get_if<AddressRange>(&parsed);
    // Either the message or the range's text, shown when a check fails.
    const QString result = message ? *message : range->text();
    if (first.isEmpty()) {
        QVERIFY2(message, qPrintable(result));
        QVERIFY2(message->contains(refusal), qPrintable(result));
        // The refusal quotes the text as typed, with the blanks around it removed.
        QVERIFY2(message->contains(u'"' + text.trimmed() + u'"'), qPrintable(result));
        return;
    }
    QVERIFY2(range, qPrintable(result));
    // A range's text is its first and last address joined by a dash, even for a CIDR range or a
    // single address.
    QCOMPARE(range->text(), first + u'-' + last);
}

void TestAddressRange::merge()
{
    // Overlapping and adjoining ranges join, in ascending order; a gap keeps two apart.
    const QList<AddressRange> merged = mergeRanges({{ip("10.0.0.50"), ip("10.0.0.60")},
                                                    {ip("10.0.0.1"), ip("10.0.0.10")},
                                                    {ip("10.0.0.5"), ip("10.0.0.20")},
                                                    {ip("10.0.0.21"), ip("10.0.0.30")},
                                                    {ip("10.0.0.55"), ip("10.0.0.55")}});
    // 1-10 and 5-20 overlap into 1-20, 21-30 adjoins it to make 1-30, and 55 lies inside 50-60. 30
    // plus 11 addresses gives the count of 41.
    QCOMPARE(merged, (QList<AddressRange>{{ip("10.0.0.1"), ip("10.0.0.30")},
                                          {ip("10.0.0.50"), ip("10.0.0.60")}}));
    QCOMPARE(addressCount(merged), quint64(41));
    // The top of the space does not wrap round.
    QCOMPARE(mergeRanges({{ip("255.255.255.250"), ip("255.255.255.255")}, {0, 3}}).size(), 2);
}

void TestAddressRange::sites_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names"); // in file order; empty with a refusal
    QTest::addColumn<QString>("refusal");

    // Blanks and tabs both separate a name from its ranges, and a site may list several ranges.
    QTest::newRow("comments, blank lines and tabs")
        << "# plant\n\nnorte 10.20.0.0/22\t10.21.5.1-10.21.5.40\n  sul   10.30.0.0/24  \n"_ba
        << QStringList{u"norte"_s, u"sul"_s} << QString();
    QTest::newRow("a name given twice: the later line counts")
        << "norte 10.20.0.0/22\nnorte 10.40.0.0/24\n"_ba << QStringList{u"norte"_s} << QString();
    QTest::newRow("a bad range names its line")
        << "norte 10.20.0.0/22\n# x\nsul 10.0.0.0/8\n"_ba << QStringList()
        << u"linha 3: faixa maior que uma /16"_s;
    QTest::newRow("a site without ranges")
        << "norte\n"_ba << QStringList() << u"linha 1: o site \"norte\" não tem faixa"_s;
    QTest::newRow("a bad name") << "nor;te 10.0.0.0/24\n"_ba << QStringList()
                                << u"linha 1: nome de site inválido"_s;
}

void TestAddressRange::sites()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sites.txt"_s);
    QVERIFY(writeAll(path, file));
    RangeSites sites(path);
    // load succeeds only on rows without a refusal.
    QCOMPARE(sites.load(), refusal.isEmpty());
    QVERIFY2(sites.error().contains(refusal), qPrintable(sites.error()));
    if (!refusal.isEmpty())
        return;
    QStringList found;
    for (const RangeSite &site : sites.sites())
        found << site.name;
    QCOMPARE(found, names);
    // Only the duplicate row has a single name, and its later line left norte with the /24 alone.
    if (names.size() == 1)
        QCOMPARE(sites.find(names.front())->ranges, QStringList{u"10.40.0.0/24"_s});
    else
        QCOMPARE(sites.find(u"norte"_s)->ranges,
                 (QStringList{u"10.20.0.0/22"_s, u"10.21.5.1-10.21.5.40"_s}));
    QVERIFY(!sites.find(u"leste"_s));
}

void TestAddressRange::addKeepsCommentsAndReplaces()
{
    QTemporaryDir dir;
    // No file and no folder yet: the first save creates both, with a header that explains.
    const QString path = dir.filePath(u"config/vorlane/sites.txt"_s);
    RangeSites fresh(path);
    // A missing file is not an error: it loads as an empty list.
    QVERIFY(fresh.load());
    QVERIFY(fresh.sites().isEmpty());
    QVERIFY(fresh.add({u"norte"_s, {u"10.20.0.0/22"_s}}));
    QVERIFY2(fresh.save(), qPrintable(fresh.error()));
    QVERIFY(readAll(path).startsWith("# "));
    // The new site goes after the header, as one line holding its name and ranges.
    QVERIFY(readAll(path).endsWith("\nnorte 10.20.0.0/22\n"));

    // A technician's comment stays where it is; a name added again changes its own line.
    QVERIFY(writeAll(path, "# planta de Itu\nnorte 10.20.0.0/22\nsul 10.30.0.0/24\n"));
    RangeSites sites(path);
    QVERIFY(sites.load());
    // Adding an existing name replaces its ranges on its own line, and a new name is appended at
    // the end.
    QVERIFY(sites.add({u"norte"_s, {u"10.20.4.0/22"_s, u"10.21.0.1-10.21.0.9"_s}}));
    QVERIFY(sites.add({u"leste"_s, {u"10.50.0.0/24"_s}}));
    // Refused, and nothing changes.
    QVERIFY(!sites.add({u"oeste"_s, {u"10.0.0.0/8"_s}}));
    QVERIFY(sites.error().contains(u"faixa maior que uma /16"_s));
    // A name with a blank and a site with no ranges are refused as well.
    QVERIFY(!sites.add({u"o este"_s, {u"10.0.0.0/24"_s}}));
    QVERIFY(!sites.add({u"oeste"_s, {}}));
    QVERIFY(sites.save());
    // The comment, norte's place and sul are all kept, and only the accepted changes are written.
    QCOMPARE(readAll(path), "# planta de Itu\nnorte 10.20.4.0/22 10.21.0.1-10.21.0.9\n"
                            "sul 10.30.0.0/24\nleste 10.50.0.0/24\n"_ba);
}

QTEST_GUILESS_MAIN(TestAddressRange)
#include "tst_addressrange.moc"
