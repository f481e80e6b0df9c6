// Plans read from CSV (delimiters, byte-order mark, quoting, line ends, every refusal with
// its file, line and column), written back, and the commissioning report's CSV.

#include "commission/CommissionReport.h"
#include "commission/PlanReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace vorlane;
using namespace Qt::StringLiterals;

class TestCommissionPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRows_data();
    void readsRows();
    void refuses_data();
    void refuses();
    void readsFilesBesideThePlan();
    void writesBackWhatItRead();
    void reportCsv();
};

void TestCommissionPlan::readsRows_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("macs");
    QTest::addColumn<QList<QStringList>>("settings");
    QTest::addColumn<QStringList>("tags");

    const QStringList columns{u"MAC"_s, u"Tag"_s, u"IP"_s, u"Speed"_s};
    const QStringList macs{u"02:00:0A:4D:00:0B"_s, u"02:00:0A:4D:00:0C"_s};
    const QList<QStringList> settings{{u"IP=192.168.0.20"_s, u"Speed=9600"_s}, {u"Speed=19200"_s}};
    QTest::newRow("semicolons, LF")
        << QByteArray("MAC;Tag;IP;Speed\n"
                      "02:00:0a:4d:00:0b;Bomba 1;192.168.0.20;9600\n"
                      "02-00-0A-4D-00-0C;Bomba 2;;19200\n")
        << columns << macs << settings << QStringList{u"Bomba 1"_s, u"Bomba 2"_s};
    QTest::newRow("commas, CRLF, BOM, blank line")
        << QByteArray("\xEF\xBB\xBFMAC,Tag,IP,Speed\r\n"
                      "02:00:0A:4D:00:0B,Bomba 1,192.168.0.20,9600\r\n\r\n"
                      "02:00:0A:4D:00:0C,Bomba 2,,19200\r\n")
        << columns << macs << settings << QStringList{u"Bomba 1"_s, u"Bomba 2"_s};
    QTest::newRow("quoting: delimiter, doubled quote, newline inside")
        << QByteArray("MAC;Tag;IP;Speed\n"
                      "02:00:0A:4D:00:0B;\"Bomba; \"\"norte\"\"\";192.168.0.20;9600\n"
                      "02:00:0A:4D:00:0C;\"linha 1\r\nlinha 2\";;19200")
        << columns << macs << settings
        << QStringList{u"Bomba; \"norte\""_s, u"linha 1\r\nlinha 2"_s};
    QTest::newRow("names as people type them")
        << QByteArray("mac;TAG;ip;speed\n02:00:0A:4D:00:0B;a;192.168.0.20;9600\n"
                      "02:00:0A:4D:00:0C;b;;19200\n")
        << columns << macs << settings << QStringList{u"a"_s, u"b"_s};
}

void TestCommissionPlan::readsRows()
{
    QFETCH(QByteArray, csv);
    const PlanReading reading = parsePlan(csv, u"plano.csv"_s, u"/tmp"_s);
    QVERIFY2(reading.plan, qPrintable(reading.errors.join(u'\n')));
    QTEST(reading.plan->columns, "columns");
    QFETCH(QStringList, macs);
    QFETCH(QList<QStringList>, settings);
    QFETCH(QStringList, tags);
    QCOMPARE(reading.plan->rows.size(), macs.size());
    for (qsizetype i = 0; i < macs.size(); ++i) {
        QCOMPARE(reading.plan->rows[i].mac, macs[i]);
        QCOMPARE(reading.plan->rows[i].settings, settings[i]);
        QCOMPARE(reading.plan->rows[i].tag, tags[i]);
    }
    // The row after a quoted line end starts on the line after it.
    if (csv.contains("linha 2"))
        QCOMPARE(reading.plan->rows[1].line, 3);
}

void TestCommissionPlan::refuses_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("no MAC column")
        << QByteArray("Tag;IP\nx;1.2.3.4\n") << QStringList{u"p.csv:1:MAC: falta a coluna MAC"_s};
    QTest::newRow("unknown column, with a suggestion")
        << QByteArray("MAC;Sped\n02:00:0A:4D:00:0B;9600\n")
        << QStringList{u"p.csv:1:Sped: campo desconhecido; quis dizer \"Speed\"?"_s};
    QTest::newRow("password column")
        << QByteArray("MAC;TCPPass\n02:00:0A:4D:00:0B;x\n")
        << QStringList{u"p.csv:1:TCPPass: senhas não entram no plano (use --secret ou um "
                       "Template)"_s};
    QTest::newRow("a field the board sets")
        << QByteArray("MAC;Version\n02:00:0A:4D:00:0B;2.2\n")
        << QStringList{u"p.csv:1:Version: o Vorlane define este campo"_s};
    QTest::newRow("repeated and nameless columns")
        << QByteArray("MAC;;mac\n")
        << QStringList{u"p.csv:1:2: coluna sem nome"_s, u"p.csv:1:mac: coluna repetida"_s};
    QTest::newRow("bad and repeated MACs, every row listed")
        << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;a\n02:00:0A:4D:0B;b\n02:00:0a:4d:00:0b;c\n")
        << QStringList{u"p.csv:3:MAC: esperado um MAC como 02:1A:0B:C4:00:FF: \"02:00:0A:4D:0B\""_s,
                       u"p.csv:4:MAC: MAC repetido (também na linha 2)"_s};
    QTest::newRow("bad firmware version")
        << QByteArray("MAC;FirmwareVersion\n02:00:0A:4D:00:0B;2.2b\n")
        << QStringList{u"p.csv:2:FirmwareVersion: esperada uma versão como 2.2: \"2.2b\""_s};
    QTest::newRow("cells beyond the header")
        << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;a;b\n")
        << QStringList{u"p.csv:2:3: células a mais: o cabeçalho tem 2 colunas"_s};
    QTest::newRow("unclosed quote")
        << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;\"a\n")
        << QStringList{u"p.csv:2: aspas sem fechamento ou texto depois delas"_s};
    QTest::newRow("text after a closing quote")
        << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;\"a\"b\n")
        << QStringList{u"p.csv:2: aspas sem fechamento ou texto depois delas"_s};
    QTest::newRow("empty file") << QByteArray()
                                << QStringList{u"p.csv:1: o plano não tem cabeçalho"_s};
}

void TestCommissionPlan::refuses()
{
    QFETCH(QByteArray, csv);
    const PlanReading reading = parsePlan(csv, u"p.csv"_s, u"/nonexistent"_s);
    QVERIFY(!reading.plan);
    QTEST(reading.errors, "errors");
}

void TestCommissionPlan::readsFilesBesideThePlan()
{
    // Template and Firmware are taken from the plan's folder; a firmware that cannot be read
    // and a template that is no configuration are refused at their cells.
    QTemporaryDir dir;
    QFile firmware(dir.filePath(u"fw.bin"_s));
    QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.write("abc") == 3);
    firmware.close();
    QFile notConfig(dir.filePath(u"modelo.json"_s));
    QVERIFY(notConfig.open(QIODevice::WriteOnly) && notConfig.write("{}") == 2);
    notConfig.close();
    const PlanReading good = parsePlan(
        "MAC;Firmware;FirmwareVersion\n02:00:0A:4D:00:0B;fw.bin;2.2\n", u"p.csv"_s, dir.path());
    QVERIFY2(good.plan, qPrintable(good.errors.join(u'\n')));
    QCOMPARE(good.plan->rows[0].firmwarePath, dir.filePath(u"fw.bin"_s));
    QCOMPARE(good.plan->rows[0].firmwareVersion, u"2.2"_s);

    const PlanReading bad = parsePlan(
        "MAC;Firmware;Template\n02:00:0A:4D:00:0B;falta.bin;modelo.json\n", u"p.csv"_s, dir.path());
    QVERIFY(!bad.plan);
    QCOMPARE(bad.errors.size(), 2);
    QVERIFY2(bad.errors[0].startsWith(u"p.csv:2:Firmware: Não foi possível ler falta.bin: "_s),
             qPrintable(bad.errors[0]));
    QVERIFY2(bad.errors[1].startsWith(u"p.csv:2:Template: modelo.json: "_s),
             qPrintable(bad.errors[1]));
}

void TestCommissionPlan::writesBackWhatItRead()
{
    // Columns in their order and every cell, the fields by their own names, in the list's
    // conventions; read again, it is the same plan.
    const QByteArray csv = "mac,Tag,Parity,Local\n02:00:0A:4D:00:0B,\"a;b\",Ímpar,\"x\"\"y\"\n";
    const PlanReading first = parsePlan(csv, u"p.csv"_s, u"/tmp"_s);
    QVERIFY(first.plan);
    const QByteArray written = planCsv(*first.plan);
    QCOMPARE(written, QByteArray("\xEF\xBB\xBFMAC;Tag;Parity;Local\r\n"
                                 "02:00:0A:4D:00:0B;\"a;b\";Ímpar;\"x\"\"y\"\r\n"));
    const PlanReading again = parsePlan(written, u"p.csv"_s, u"/tmp"_s);
    QVERIFY(again.plan);
    QCOMPARE(again.plan->rows[0].cells, first.plan->rows[0].cells);
}

void TestCommissionPlan::reportCsv()
{
    CommissionReportRow row{u"Bomba; 1"_s,
                            u"Sala"_s,
                            u"02:00:0A:4D:00:0B"_s,
                            u"192.168.0.20"_s,
                            u"255.255.255.0"_s,
                            u"192.168.0.1"_s,
                            u"2.2"_s,
                            u"Concluído"_s,
                            {},
                            QDateTime(QDate(2026, 12, 13), QTime(8, 1, 2), QTimeZone(3600))};
    QCOMPARE(
        commissionReportCsv({row}),
        QByteArray("\xEF\xBB\xBFTag;Local;MAC;IP;Máscara;Gateway;Versão;Resultado;Detalhe;Hora\r\n"
                   "\"Bomba; 1\";Sala;02:00:0A:4D:00:0B;192.168.0.20;255.255.255.0;"
                   "192.168.0.1;2.2;Concluído;;2026-12-13T07:01:02Z\r\n"));
    QTemporaryDir dir;
    QString error;
    QVERIFY(saveCommissionReport(dir.filePath(u"r.csv"_s), {row}, &error));
    QFile saved(dir.filePath(u"r.csv"_s));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), commissionReportCsv({row}));
}

QTEST_GUILESS_MAIN(TestCommissionPlan)
#include "tst_commissionplan.moc"
