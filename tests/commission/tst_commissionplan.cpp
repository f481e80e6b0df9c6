// Plans read from CSV (delimiters, byte-order mark, quoting, line ends, every refusal with
// its file, line and column), written back, and the commissioning report's CSV.

#include "commission/CommissionReport.h"
#include "commission/PlanReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace vorlane;
using namespace Qt::StringLiterals;

// Fixture for reading, writing and reporting plans. m_tree is built once in initTestCase and
// shared by the data-driven file tests, so no test may change it.
class TestCommissionPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test. The tree it builds is read by filesStayInsideThePlansFolder and
    // planCellIsReadBack, through every one of their rows.
    void initTestCase();
    void readsRows_data();
    void readsRows();
    void readsCurrentIps();
    void refuses_data();
    void refuses();
    void readsFilesBesideThePlan();
    void filesStayInsideThePlansFolder_data();
    void filesStayInsideThePlansFolder();
    void planCellIsReadBack_data();
    void planCellIsReadBack();
    void refusesOversizedPlans();
    void warnsOfAPlanOthersCanChange();
    void writesBackWhatItRead();
    void reportCsv();

private:
    // A plan's folder "plano" in a folder that holds a private file.
    QTemporaryDir m_tree;
    // The folder handed to parsePlan, planCell and planFile as the plan's folder. Its parent holds
    // segredo.bin, falta.bin paths and the atalho link, which the rows use as places outside it.
    QString planFolder() const { return m_tree.filePath(u"plano"_s); }
};

// Windows has no symbolic links nor FIFOs (QFile::link makes a shortcut there, an ordinary
// file): the rows whose files are links or a FIFO say so.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_LINKS()                                                                       \
    if (const QByteArray tag(QTest::currentDataTag());                                             \
        tag.contains("link") || tag.contains("pipe"))                                              \
    QSKIP("Windows has no symbolic links nor FIFOs for this row's file")
#else
// Elsewhere the macro expands to nothing, so a use such as SKIP_WITHOUT_LINKS(); leaves only an
// empty statement.
#define SKIP_WITHOUT_LINKS()
#endif

void TestCommissionPlan::initTestCase()
{
    // plano/fw.bin, plano/sub/fw.bin, plano/.oculto.bin, plano/.pasta/fw.bin, plano/pasta.bin/,
    // plano/fifo.bin; links plano/dentro.bin -> fw.bin, plano/fora.bin -> ../segredo.bin,
    // plano/visivel.bin -> .oculto.bin, atalho -> plano; segredo.bin beside plano.
    QVERIFY(m_tree.isValid());
    // Paths are given relative to this QDir, so the whole tree lives under the temporary folder
    // and goes away with it.
    const QDir tree(m_tree.path());
    // mkpath makes missing parents too. pasta.bin is a folder with a file-like name, so the "a
    // folder" row can show that a folder is refused as not an ordinary file.
    QVERIFY(tree.mkpath(u"plano/sub"_s) && tree.mkpath(u"plano/.pasta"_s) &&
            tree.mkpath(u"plano/pasta.bin"_s));
    // Every file gets the same three bytes. The checks look only at paths and file kinds, never at
    // contents.
    for (const QString &name : {u"plano/fw.bin"_s, u"plano/sub/fw.bin"_s, u"plano/.oculto.bin"_s,
                                u"plano/.pasta/fw.bin"_s, u"segredo.bin"_s}) {
        QFile file(m_tree.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
    }
    // Windows has no symbolic links nor FIFOs: see SKIP_WITHOUT_LINKS.
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(u"fw.bin"_s, m_tree.filePath(u"plano/dentro.bin"_s)));
    QVERIFY(QFile::link(u"../segredo.bin"_s, m_tree.filePath(u"plano/fora.bin"_s)));
    QVERIFY(QFile::link(u".oculto.bin"_s, m_tree.filePath(u"plano/visivel.bin"_s)));
    // A link to the folder itself. It lets "through a link to the folder" give a path that names
    // plano only after resolution.
    QVERIFY(QFile::link(u"plano"_s, m_tree.filePath(u"atalho"_s)));
    // A FIFO is neither an ordinary file nor a folder. Mode 0600 keeps it to this user.
    QVERIFY(::mkfifo(QFile::encodeName(m_tree.filePath(u"plano/fifo.bin"_s)).constData(), 0600) ==
            0);
#endif
}

void TestCommissionPlan::readsRows_data()
{
    // The raw plan bytes. parsePlan takes bytes, not text, so the BOM, line ends and byte-level
    // quoting all reach the reader.
    QTest::addColumn<QByteArray>("csv");
    // Header names as the plan stores them: the canonical spelling, whatever case the file used.
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("macs");
    QTest::addColumn<QList<QStringList>>("settings");
    QTest::addColumn<QStringList>("tags");

    // The same columns for every row, including "names as people type them", whose header is
    // written mac;TAG;ip;speed.
    const QStringList columns{u"MAC"_s, u"Tag"_s, u"IP"_s, u"Speed"_s};
    // MACs as stored: upper-case hex with colons. Row 1 of the first case is lower case and row 2
    // uses hyphens, and both come out like this.
    const QStringList macs{u"02:00:0A:4D:00:0B"_s, u"02:00:0A:4D:00:0C"_s};
    // One "Name=value" per non-empty settable cell. MAC and Tag are not settings and an empty IP
    // cell gives none, so the second row carries only Speed=19200.
    const QList<QStringList> settings{{u"IP=192.168.0.20"_s, u"Speed=9600"_s}, {u"Speed=19200"_s}};
    QTest::newRow("semicolons, LF")
        << QByteArray("MAC;Tag;IP;Speed\n"
                      "02:00:0a:4d:00:0b;Bomba 1;192.168.0.20;9600\n"
                      "02-00-0A-4D-00-0C;Bomba 2;;19200\n")
        << columns << macs << settings << QStringList{u"Bomba 1"_s, u"Bomba 2"_s};
    // The BOM is dropped before the header, CRLF ends lines like LF does, and the empty line
    // between rows produces no row.
    QTest::newRow("commas, CRLF, BOM, blank line")
        << QByteArray("\xEF\xBB\xBFMAC,Tag,IP,Speed\r\n"
                      "02:00:0A:4D:00:0B,Bomba 1,192.168.0.20,9600\r\n\r\n"
                      "02:00:0A:4D:00:0C,Bomba 2,,19200\r\n")
        << columns << macs << settings << QStringList{u"Bomba 1"_s, u"Bomba 2"_s};
    // A quoted cell keeps the delimiter, and a doubled quote becomes one quote. The last row has
    // no line end, so the final row is taken at the end of the data.
    QTest::newRow("quoting: delimiter, doubled quote")
        << QByteArray("MAC;Tag;IP;Speed\n"
                      "02:00:0A:4D:00:0B;\"Bomba; \"\"norte\"\"\";192.168.0.20;9600\n"
                      "02:00:0A:4D:00:0C;\"linha 1; linha 2\";;19200")
        << columns << macs << settings << QStringList{u"Bomba; \"norte\""_s, u"linha 1; linha 2"_s};
    // Header names match without regard to case and are stored in the canonical form given by
    // columns.
    QTest::newRow("names as people type them")
        << QByteArray("mac;TAG;ip;speed\n02:00:0A:4D:00:0B;a;192.168.0.20;9600\n"
                      "02:00:0A:4D:00:0C;b;;19200\n")
        << columns << macs << settings << QStringList{u"a"_s, u"b"_s};
}

void TestCommissionPlan::readsRows()
{
    QFETCH(QByteArray, csv);
    // The second argument names the plan in messages and the third is the folder for file cells.
    // None of these rows has a file column, so "/tmp" is never read.
    const PlanReading reading = parsePlan(csv, u"plano.csv"_s, u"/tmp"_s);
    // On failure, QVERIFY2 prints every reader message, one per line.
    QVERIFY2(reading.plan, qPrintable(messages(reading.errors).join(u'\n')));
    // QTEST fetches the "columns" data column and compares it in one step.
    QTEST(reading.plan->columns, "columns");
    QFETCH(QStringList, macs);
    QFETCH(QList<QStringList>, settings);
    QFETCH(QStringList, tags);
    // The count is checked first so that indexing rows[i] in the loop stays in range.
    QCOMPARE(reading.plan->rows.size(), macs.size());
    for (qsizetype i = 0; i < macs.size(); ++i) {
        QCOMPARE(reading.plan->rows[i].mac, macs[i]);
        QCOMPARE(reading.plan->rows[i].settings, settings[i]);
        QCOMPARE(reading.plan->rows[i].tag, tags[i]);
    }
}

// IP atual names a board instead of its MAC, or beside it; it is no field to write.
void TestCommissionPlan::readsCurrentIps()
{
    const PlanReading reading = parsePlan("mac;ip atual;IP\n;10.079.0.5;\n"
                                          "02-00-0a-4d-00-0b;10.79.0.6;192.168.0.20\n"
                                          "02:00:0A:4D:00:0C;;\n"_ba,
                                          u"plano.csv"_s, u"/tmp"_s);
    QVERIFY2(reading.plan, qPrintable(messages(reading.errors).join(u'\n')));
    // "ip atual" is stored as "IP atual", in the same canonical form as MAC.
    QCOMPARE(reading.plan->columns, (QStringList{u"MAC"_s, u"IP atual"_s, u"IP"_s}));
    QStringList rows;
    // Joining the three fields with '|' lets one list comparison check them all, empty ones
    // included.
    for (const PlanRow &row : reading.plan->rows)
        rows << row.mac + u'|' + row.currentIp + u'|' + row.settings.join(u',');
    // IP atual never shows up in settings, while the row's IP cell does. The third row has a MAC
    // and two empty cells, so both later fields are empty.
    QCOMPARE(rows, (QStringList{u"|10.79.0.5|"_s, u"02:00:0A:4D:00:0B|10.79.0.6|IP=192.168.0.20"_s,
                                u"02:00:0A:4D:00:0C||"_s}));
}

void TestCommissionPlan::refuses_data()
{
    QTest::addColumn<QByteArray>("csv");
    // The exact messages in order, as "file:line:column: text". The column is a header name, or
    // its 1-based number when there is no name to give (rows 166 and 184).
    QTest::addColumn<QStringList>("errors");

    // A missing MAC column is reported on the header line, under the name MAC.
    QTest::newRow("no MAC column")
        << QByteArray("Tag;IP\nx;1.2.3.4\n") << QStringList{u"p.csv:1:MAC: falta a coluna MAC"_s};
    // A misspelt header gets the nearest known name as a suggestion, here "Sped" to "Speed".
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
    // A header alone is enough to be refused. The empty second column is named by its number, 2,
    // and "mac" counts as a repeat of "MAC" because names match without case.
    QTest::newRow("repeated and nameless columns")
        << QByteArray("MAC;;mac\n")
        << QStringList{u"p.csv:1:2: coluna sem nome"_s, u"p.csv:1:mac: coluna repetida"_s};
    QTest::newRow("bad and repeated MACs, every row listed")
        << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;a\n02:00:0A:4D:0B;b\n02:00:0a:4d:00:0b;c\n")
        << QStringList{u"p.csv:3:MAC: esperado um MAC como 02:1A:0B:C4:00:FF: \"02:00:0A:4D:0B\""_s,
                       u"p.csv:4:MAC: MAC repetido (também na linha 2)"_s};
    QTest::newRow("bad and repeated current IPs, a row naming no board")
        << QByteArray("MAC;IP atual;Tag\n;10.79.0.5;a\n;10.79.0.256;b\n;10.079.0.5;c\n;;d\n")
        << QStringList{u"p.csv:3:IP atual: esperado um IP como 192.168.0.10: \"10.79.0.256\""_s,
                       u"p.csv:4:IP atual: IP atual repetido (também na linha 2)"_s,
                       u"p.csv:5:MAC: falta o MAC ou o IP atual"_s};
    // With IP atual present, a missing MAC column is no error. Only the row that has neither value
    // is refused.
    QTest::newRow("IP atual without a MAC column, a row without it")
        << QByteArray("IP atual;Tag\n10.79.0.5;a\n;b\n")
        << QStringList{u"p.csv:3:IP atual: falta o MAC ou o IP atual"_s};
    QTest::newRow("bad firmware version")
        << QByteArray("MAC;FirmwareVersion\n02:00:0A:4D:00:0B;2.2b\n")
        << QStringList{u"p.csv:2:FirmwareVersion: esperada uma versão como 2.2: \"2.2b\""_s};
    // The extra cell is numbered 3, one past the header's two columns.
    QTest::newRow("cells beyond the header")
        << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;a;b\n")
        << QStringList{u"p.csv:2:3: células a mais: o cabeçalho tem 2 colunas"_s};
    // An unclosed quote and text after a closing quote give the same message, by line only and
    // with no column.
    QTest::newRow("unclosed quote")
        << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;\"a\n")
        << QStringList{u"p.csv:2: aspas sem fechamento ou texto depois delas"_s};
    QTest::newRow("text after a closing quote")
        << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;\"a\"b\n")
        << QStringList{u"p.csv:2: aspas sem fechamento ou texto depois delas"_s};
    QTest::newRow("empty file") << QByteArray()
                                << QStringList{u"p.csv:1: o plano não tem cabeçalho"_s};

    // Control characters anywhere, a quoted line end too; the row after it starts on the
    // line after it.
    const auto control = [](const char *where, const char *code) {
        // The message is built from a "line:column" place and a four-digit hex code point.
        return u"p.csv:%1: caractere de controle U+%2 não é aceito no plano"_s.arg(
            QLatin1String(where), QLatin1String(code));
    };
    // The _ba literal keeps its full length, so the embedded "\0" stays in the data, where a
    // QByteArray made from a plain char pointer would stop. Tab counts as a control character too.
    QTest::newRow("NUL, tab, DEL, C1")
        << "MAC;Tag;Local;Speed\n02:00:0A:4D:00:0B;a\0b;\tSala;9600\n"
           "02:00:0A:4D:00:0C;\x7F;\xC2\x85;\n"_ba
        << QStringList{control("2:Tag", "0000"), control("2:Local", "0009"),
                       control("3:Tag", "007F"), control("3:Local", "0085")};
    // The literal is split after "T\x1B" because a hex escape takes every hex digit that follows,
    // and "a" is one. The header cell has no usable name, so it is placed as column 2.
    QTest::newRow("in the header") << QByteArray("MAC;T\x1B"
                                                 "ag\n")
                                   << QStringList{control("1:2", "001B")};
    QTest::newRow("quoted line end, then the next row")
        << QByteArray("MAC;Local\n02:00:0A:4D:00:0B;\"linha 1\r\nlinha 2\"\n"
                      "02:00:0A:4D:00:0C;\"b\x01\"\n")
        << QStringList{control("2:Local", "000D"), control("4:Local", "0001")};

    // Text that is not UTF-8: where it starts, once, with the way out.
    const auto notUtf8 = [](const char *where) {
        // Only the first place where the text stops being UTF-8 is reported, as a single message.
        return QStringList{u"p.csv:%1: o texto não é UTF-8 a partir daqui: salve o arquivo "
                           "como UTF-8"_s.arg(QLatin1String(where))};
    };
    // "\x63" is written as an escape so that "\xE9c" is not read as one longer hex escape.
    QTest::newRow("Latin-1") << QByteArray("MAC;Local\n02:00:0A:4D:00:0B;Sala T\xE9\x63nica\n")
                             << notUtf8("2:Local");
    QTest::newRow("Latin-1 in a quoted cell, after a line")
        << QByteArray("MAC;Tag;Local\n02:00:0A:4D:00:0B;a;b\n02:00:0A:4D:00:0C;x;\"\xE1\"\n")
        << notUtf8("3:Local");
    // The valid two-byte é is accepted. The byte after it starts the error, inside the header's
    // third cell.
    QTest::newRow("in the header, after a valid é")
        << QByteArray("MAC;Tag;Local\xC3\xA9\xFF\n") << notUtf8("1:3");
    // An overlong encoding is refused like any other invalid byte sequence.
    QTest::newRow("overlong") << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;\xC0\xAF\n")
                              << notUtf8("2:Tag");
    // A sequence that encodes a surrogate code point is refused too.
    QTest::newRow("surrogate") << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;\xED\xA0\x80\n")
                               << notUtf8("2:Tag");
    // A multi-byte sequence cut off by the end of the data is refused at the cell where it starts.
    QTest::newRow("cut at the end")
        << QByteArray("MAC;Tag\n02:00:0A:4D:00:0B;a\xE2\x82") << notUtf8("2:Tag");
}

void TestCommissionPlan::refuses()
{
    QFETCH(QByteArray, csv);
    // No row here has a file column, so the folder is never looked at. A refusal yields no plan at
    // all, only errors.
    const PlanReading reading = parsePlan(csv, u"p.csv"_s, u"/nonexistent"_s);
    QVERIFY(!reading.plan);
    // The comparison covers the whole list in order, so extra or missing messages also fail the
    // row.
    QTEST(messages(reading.errors), "errors");
}

void TestCommissionPlan::readsFilesBesideThePlan()
{
    // Template and Firmware are taken from the plan's folder; a firmware that cannot be read
    // and a template that is no configuration are refused at their cells.
    QTemporaryDir dir;
    // A folder of its own, so the files named in these cells exist only here.
    QFile firmware(dir.filePath(u"fw.bin"_s));
    QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.write("abc") == 3);
    // Each file is closed before parsePlan reads it, so its bytes are on disk by then.
    firmware.close();
    QFile notConfig(dir.filePath(u"modelo.json"_s));
    QVERIFY(notConfig.open(QIODevice::WriteOnly) && notConfig.write("{}") == 2);
    notConfig.close();
    const PlanReading good = parsePlan(
        "MAC;Firmware;FirmwareVersion\n02:00:0A:4D:00:0B;fw.bin;2.2\n", u"p.csv"_s, dir.path());
    QVERIFY2(good.plan, qPrintable(messages(good.errors).join(u'\n')));
    // A relative Firmware cell becomes the file's path inside the folder passed as the plan's
    // folder.
    QCOMPARE(good.plan->rows[0].firmwarePath, dir.filePath(u"fw.bin"_s));
    QCOMPARE(good.plan->rows[0].firmwareVersion, u"2.2"_s);

    // One row with two bad cells yields two errors, one per cell.
    const PlanReading bad = parsePlan(
        "MAC;Firmware;Template\n02:00:0A:4D:00:0B;falta.bin;modelo.json\n", u"p.csv"_s, dir.path());
    QVERIFY(!bad.plan);
    QCOMPARE(bad.errors.size(), 2);
    // Only the start is compared, because the text after the file name comes from the failed read.
    QVERIFY2(
        messages(bad.errors)[0].startsWith(u"p.csv:2:Firmware: Não foi possível ler falta.bin: "_s),
        qPrintable(messages(bad.errors)[0]));
    // "{}" is valid JSON but not a configuration. Only the prefix is fixed, because the rest is
    // the configuration reader's own text.
    QVERIFY2(messages(bad.errors)[1].startsWith(u"p.csv:2:Template: modelo.json: "_s),
             qPrintable(messages(bad.errors)[1]));
}

void TestCommissionPlan::filesStayInsideThePlansFolder_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("cell");
    // Every problem message below is expected after "p.csv:2:column: cell: ".
    QTest::addColumn<QString>("problem"); // empty: taken, as plano/fw.bin

    const QString firmware = u"Firmware"_s;
    const QString absolute =
        u"caminho absoluto não é aceito; dê o caminho a partir da pasta do plano"_s;
    const QString outside = u"o arquivo fica fora da pasta do plano"_s;
    const QString hidden = u"arquivos ocultos não são aceitos"_s;
    QTest::newRow("beside the plan") << firmware << u"fw.bin"_s << QString();
    // ".." that comes back down inside the folder is accepted.
    QTest::newRow("down and up, inside") << firmware << u"sub/../fw.bin"_s << QString();
    QTest::newRow("a link inside") << firmware << u"dentro.bin"_s << QString();
    // An absolute path is refused whatever it names: the next row points inside the plan's folder
    // and gets the same message.
    QTest::newRow("absolute") << firmware << m_tree.filePath(u"segredo.bin"_s) << absolute;
    QTest::newRow("absolute, inside too")
        << firmware << m_tree.filePath(u"plano/fw.bin"_s) << absolute;
    QTest::newRow("up") << firmware << u"../segredo.bin"_s << outside;
    // After resolving "..", this path ends one level above the folder.
    QTest::newRow("down and further up") << firmware << u"sub/../../segredo.bin"_s << outside;
    // The link's target decides the case, not its name, which lies inside the folder.
    QTest::newRow("a link out") << firmware << u"fora.bin"_s << outside;
    QTest::newRow("hidden file") << firmware << u".oculto.bin"_s << hidden;
    QTest::newRow("hidden folder") << firmware << u".pasta/fw.bin"_s << hidden;
    // This case has a message of its own, different from the one for hidden names in the cell
    // text.
    QTest::newRow("a link to a hidden file")
        << firmware << u"visivel.bin"_s
        << u"o caminho leva a um arquivo oculto, que não é aceito"_s;
    // A folder named like a file is refused as not an ordinary file.
    QTest::newRow("a folder") << firmware << u"pasta.bin"_s << u"não é um arquivo comum"_s;
    // Template cells go through the same path checks as Firmware cells.
    QTest::newRow("template up") << u"Template"_s << u"../segredo.bin"_s << outside;
    QTest::newRow("template absolute")
        << u"Template"_s << m_tree.filePath(u"segredo.bin"_s) << absolute;
    // Reading a pipe would wait for a writer for ever.
    QTest::newRow("template, a pipe")
        << u"Template"_s << u"fifo.bin"_s << u"não é um arquivo comum"_s;
}

void TestCommissionPlan::filesStayInsideThePlansFolder()
{
    // The skip comes before any QFETCH, so on Windows the link and pipe rows stop here.
    SKIP_WITHOUT_LINKS();
    QFETCH(QString, column);
    QFETCH(QString, cell);
    QFETCH(QString, problem);
    const QByteArray csv = u"MAC;%1\n02:00:0A:4D:00:0B;%2\n"_s.arg(column, cell).toUtf8();
    const PlanReading reading = parsePlan(csv, u"p.csv"_s, planFolder());
    if (problem.isEmpty()) {
        QVERIFY2(reading.plan, qPrintable(messages(reading.errors).join(u'\n')));
        // Every accepted row names plano/fw.bin, directly, through "..", or through dentro.bin.
        // The stored path is the canonical one, with links resolved.
        QCOMPARE(reading.plan->rows[0].firmwarePath,
                 QFileInfo(planFolder() + u"/fw.bin"_s).canonicalFilePath());
    } else {
        QVERIFY(!reading.plan);
        // Exactly one error, whose place is the row's line and column and whose text starts with
        // the cell as written.
        QCOMPARE(messages(reading.errors),
                 QStringList{u"p.csv:2:%1: %2: %3"_s.arg(column, cell, problem)});
    }
}

void TestCommissionPlan::planCellIsReadBack_data()
{
    QTest::addColumn<QString>("file"); // in the tree
    QTest::addColumn<QString>("text"); // as written in the plan
    // Empty means planCell gives relative text that planFile reads back. Otherwise it is the
    // message planCell returns.
    QTest::addColumn<QString>("problem");

    const QString outside = u"o arquivo fica fora da pasta do plano"_s;
    const QString hidden = u"arquivos ocultos não são aceitos"_s;
    // A refused file keeps, as its text, the absolute path it was given.
    const QString given = m_tree.filePath(u"segredo.bin"_s);
    QTest::newRow("beside the plan") << u"plano/fw.bin"_s << u"fw.bin"_s << QString();
    QTest::newRow("in a subfolder") << u"plano/sub/fw.bin"_s << u"sub/fw.bin"_s << QString();
    // The link is resolved, so the text names fw.bin rather than dentro.bin.
    QTest::newRow("a link inside") << u"plano/dentro.bin"_s << u"fw.bin"_s << QString();
    // The path passes through atalho, outside plano by its text, but resolves inside the folder,
    // so it still becomes relative.
    QTest::newRow("through a link to the folder")
        << u"atalho/sub/fw.bin"_s << u"sub/fw.bin"_s << QString();
    // A file that does not exist, but would lie inside, still gets relative text.
    QTest::newRow("gone") << u"plano/sub/falta.bin"_s << u"sub/falta.bin"_s << QString();
    QTest::newRow("beside the folder") << u"segredo.bin"_s << given << outside;
    // The text stays the link's own absolute path, not its resolved target.
    QTest::newRow("a link out") << u"plano/fora.bin"_s << m_tree.filePath(u"plano/fora.bin"_s)
                                << outside;
    // A missing file outside the folder is refused as outside, just like an existing one.
    QTest::newRow("gone, outside") << u"falta.bin"_s << m_tree.filePath(u"falta.bin"_s) << outside;
    QTest::newRow("hidden file") << u"plano/.oculto.bin"_s
                                 << m_tree.filePath(u"plano/.oculto.bin"_s) << hidden;
    QTest::newRow("hidden folder")
        << u"plano/.pasta/fw.bin"_s << m_tree.filePath(u"plano/.pasta/fw.bin"_s) << hidden;
    QTest::newRow("a link to a hidden file")
        << u"plano/visivel.bin"_s << m_tree.filePath(u"plano/visivel.bin"_s) << hidden;
    QTest::newRow("a pipe") << u"plano/fifo.bin"_s << m_tree.filePath(u"plano/fifo.bin"_s)
                            << u"não é um arquivo comum"_s;
}

// A file is written relative to the plan's folder exactly when a plan read from there takes
// it, and then names the same file.
void TestCommissionPlan::planCellIsReadBack()
{
    SKIP_WITHOUT_LINKS();
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // planCell is given an absolute path inside m_tree, as it would be from a file dialog.
    const QString path = m_tree.filePath(file);
    const PlanCell cell = planCell(planFolder(), path);
    QCOMPARE(cell.text, text);
    QCOMPARE(cell.problem, problem);
    // A refused file has no text to read back.
    if (!problem.isEmpty())
        return;
    // Reading the text back under the same folder must be accepted without a problem.
    const PlanFile read = planFile(planFolder(), cell.text, PlanFiles::InsideFolder);
    QCOMPARE(read.problem, QString());
    // canonicalFilePath is empty for a file that does not exist ("gone"), so the expected path
    // then falls back to the path as given.
    const QString target = QFileInfo(path).canonicalFilePath();
    QCOMPARE(read.path, target.isEmpty() ? path : target);
}

void TestCommissionPlan::refusesOversizedPlans()
{
    // A header and 100000 rows (blank ones here) are read; a row more, or a byte past 10 MiB,
    // is refused before any cell is.
    const QByteArray rows = "MAC\n" + QByteArray(MaxPlanRows, '\n');
    QVERIFY(parsePlan(rows, u"p.csv"_s, u"/nonexistent"_s).plan);
    QCOMPARE(messages(parsePlan(rows + "\n", u"p.csv"_s, u"/nonexistent"_s).errors),
             QStringList{u"p.csv:100002: o plano tem linhas demais: o limite é de 100000 linhas "
                         "de placas"_s});
    // The header and one row, plus MaxPlanBytes spaces, go past the byte limit. That message
    // carries no line, since it is given before any cell is read.
    const QByteArray big = "MAC\n02:00:0A:4D:00:0B\n" + QByteArray(MaxPlanBytes, ' ');
    QCOMPARE(messages(parsePlan(big, u"p.csv"_s, u"/nonexistent"_s).errors),
             QStringList{u"p.csv: o plano é grande demais: o limite é de 10 MiB"_s});
    // readPlan applies the same limit to a file on disk and names the plan by its path.
    QTemporaryDir dir;
    QFile file(dir.filePath(u"p.csv"_s));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(big) == big.size());
    file.close();
    // The messages start with the file's full name, where parsePlan used the name it was given.
    QCOMPARE(messages(readPlan(file.fileName()).errors),
             QStringList{file.fileName() + u": o plano é grande demais: o limite é de 10 MiB"_s});
}

void TestCommissionPlan::warnsOfAPlanOthersCanChange()
{
    // The plan decides what the boards get, as its files do: the same warning, the plan's
    // first.
    QTemporaryDir dir;
    QFile firmware(dir.filePath(u"fw.bin"_s));
    QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.write("abc") == 3);
    firmware.close();
    QFile plan(dir.filePath(u"p.csv"_s));
    QVERIFY(plan.open(QIODevice::WriteOnly) &&
            plan.write("MAC;Firmware\n02:00:0A:4D:00:0B;fw.bin\n") > 0);
    plan.close();
    // Files as created here are expected to give no warning, both for the plan and for the
    // firmware it names.
    QVERIFY(readPlan(plan.fileName()).warnings.isEmpty());
#ifdef Q_OS_WIN
    QSKIP("permission bits: tst_privatefiles_windows tests the warning from access lists");
#else
    // 0666 lets other users write the plan.
    QVERIFY(::chmod(QFile::encodeName(plan.fileName()).constData(), 0666) == 0);
    // 0620 gives write permission only to the group, and that also counts as others being able to
    // change the file.
    QVERIFY(::chmod(QFile::encodeName(firmware.fileName()).constData(), 0620) == 0);
    const PlanReading reading = readPlan(plan.fileName());
    QVERIFY(reading.plan);
    // The plan's warning comes before its files' warnings. Each shows the mode in octal.
    QCOMPARE(messages(reading.warnings),
             (QStringList{u"aviso: %1: outros usuários podem alterar este arquivo (permissões "
                          "0666)"_s.arg(plan.fileName()),
                          u"aviso: %1: outros usuários podem alterar este arquivo (permissões "
                          "0620)"_s.arg(firmware.fileName())}));
#endif
}

void TestCommissionPlan::writesBackWhatItRead()
{
    // Columns in their order and every cell, the fields by their own names, in the list's
    // conventions; read again, it is the same plan.
    const QByteArray csv = "mac,Tag,Parity,Local\n02:00:0A:4D:00:0B,\"a;b\",Ímpar,\"x\"\"y\"\n";
    const PlanReading first = parsePlan(csv, u"p.csv"_s, u"/tmp"_s);
    QVERIFY(first.plan);
    const QByteArray written = planCsv(*first.plan);
    // Output always uses a BOM, ';', CRLF and the canonical MAC name. Only cells holding the
    // delimiter or a quote are quoted.
    QCOMPARE(written, QByteArray("\xEF\xBB\xBFMAC;Tag;Parity;Local\r\n"
                                 "02:00:0A:4D:00:0B;\"a;b\";Ímpar;\"x\"\"y\"\r\n"));
    const PlanReading again = parsePlan(written, u"p.csv"_s, u"/tmp"_s);
    QVERIFY(again.plan);
    // Reading the written bytes gives the same raw cells, so a plan survives a write and a read.
    QCOMPARE(again.plan->rows[0].cells, first.plan->rows[0].cells);
}

void TestCommissionPlan::reportCsv()
{
    // Members follow the report's column order: Tag, Local, MAC, IP, Máscara, Gateway, Versão,
    // Resultado, then an empty Detalhe and the time.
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
    // The time 08:01:02 at an offset of 3600 seconds is written in UTC as 07:01:02Z. The tag is
    // quoted because it holds ';'.
    QCOMPARE(
        commissionReportCsv({row}),
        QByteArray("\xEF\xBB\xBFTag;Local;MAC;IP;Máscara;Gateway;Versão;Resultado;Detalhe;Hora\r\n"
                   "\"Bomba; 1\";Sala;02:00:0A:4D:00:0B;192.168.0.20;255.255.255.0;"
                   "192.168.0.1;2.2;Concluído;;2026-12-13T07:01:02Z\r\n"));
    QTemporaryDir dir;
    QString error;
    // The error text is filled in only on failure. The saved file must hold exactly the bytes
    // commissionReportCsv gives.
    QVERIFY(saveCommissionReport(dir.filePath(u"r.csv"_s), {row}, &error));
    QFile saved(dir.filePath(u"r.csv"_s));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), commissionReportCsv({row}));
}

// The tests need only a core application, not a GUI one.
QTEST_GUILESS_MAIN(TestCommissionPlan)
#include "tst_commissionplan.moc"
