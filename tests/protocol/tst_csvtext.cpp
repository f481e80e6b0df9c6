// The CSV files the tool writes: the reports that people open in spreadsheets (the
// commissioning report, the board list, the journal's history) defuse cells a spreadsheet
// would run as formulas; a plan keeps its cells as written, since the tool reads it back.

#include "commission/CommissionPlan.h"
#include "commission/CommissionReport.h"
#include "discovery/BoardListReport.h"
#include "journal/JournalReport.h"

#include <QTest>
#include <QTimeZone>

using namespace vorlane;
using namespace Qt::StringLiterals;

class TestCsvText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportsDefuseFormulas_data();
    void reportsDefuseFormulas();
};

namespace {

// The CSV field in the row after the header whose header is column.
QString field(const QByteArray &csv, const QString &column)
{
    const QString text = QString::fromUtf8(csv.sliced(3)); // after the byte-order mark
    const qsizetype headerEnd = text.indexOf(u"\r\n"_s);
    const QStringList header = text.left(headerEnd).split(QLatin1Char(';'));
    // The cells tested hold no ';', so quotes never hide one.
    const QStringList row = text.mid(headerEnd + 2).chopped(2).split(QLatin1Char(';'));
    return row.value(header.indexOf(column));
}

} // namespace

void TestCsvText::reportsDefuseFormulas_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("reported");

    QTest::newRow("=") << u"=1+1"_s << u"'=1+1"_s;
    QTest::newRow("+") << u"+55 11 5555"_s << u"'+55 11 5555"_s;
    QTest::newRow("- (a number too)") << u"-1"_s << u"'-1"_s;
    QTest::newRow("@") << u"@SOMA(A1)"_s << u"'@SOMA(A1)"_s;
    QTest::newRow("tab") << u"\tx"_s << u"'\tx"_s;
    QTest::newRow("carriage return, quoted") << u"\rx"_s << u"\"'\rx\""_s;
    QTest::newRow("inside, not first") << u"a=b-c"_s << u"a=b-c"_s;
    QTest::newRow("blank first") << u" =1"_s << u" =1"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("address") << u"10.77.0.11"_s << u"10.77.0.11"_s;
}

void TestCsvText::reportsDefuseFormulas()
{
    QFETCH(QString, cell);
    QFETCH(QString, reported);

    CommissionReportRow row;
    row.tag = cell;
    row.mac = u"02:00:0A:4D:00:0B"_s;
    QCOMPARE(field(commissionReportCsv({row}), u"Tag"_s), reported);
    QCOMPARE(field(commissionReportCsv({row}), u"MAC"_s), u"02:00:0A:4D:00:0B"_s);

    NetworkAdapter adapter;
    adapter.index = 3;
    adapter.name = cell;
    adapter.ipv4 = {{QHostAddress(u"10.77.0.1"_s), 16}};
    BoardConfig record;
    record.setMac({0x02, 0x00, 0x0A, 0x4D, 0x00, 0x0B});
    const QList<ListedBoard> boards{
        {u"02:00:0A:4D:00:0B"_s, record,
         boardOrigin({false, 3, QHostAddress(u"10.77.0.11"_s)}, {adapter})}};
    const QString adapterField = field(boardListCsv(boards, {}), u"Adaptador"_s);
    QVERIFY2(adapterField.startsWith(reported.chopped(reported.endsWith(u'"') ? 1 : 0)),
             qPrintable(adapterField));

    JournalEntry entry;
    entry.timeUtc = QDateTime(QDate(2026, 12, 13), QTime(8, 0), QTimeZone::utc());
    entry.userName = cell;
    entry.boardMac = u"02:00:0A:4D:00:0B"_s;
    QCOMPARE(field(JournalReport::toCsv({entry}), u"Usuário"_s), reported);
    QCOMPARE(field(JournalReport::toCsv({entry}), u"Hora"_s), u"2026-12-13T08:00:00Z"_s);

    // A plan is read back by the tool: the cell as written, quoted only as CSV needs.
    const QByteArray plan = planCsv({u"MAC"_s, u"Tag"_s}, {{u"02:00:0A:4D:00:0B"_s, cell}});
    QCOMPARE(field(plan, u"Tag"_s), csvField(cell));
}

QTEST_GUILESS_MAIN(TestCsvText)
#include "tst_csvtext.moc"
