// The commissioning window's decisions without a display or a socket: the table's
// numbering and plan, an imported plan's hidden columns kept, and the dry run's row texts.

#include "commission/CommissionController.h"
#include "commission/CommissionTable.h"
#include "commission/PlanReader.h"
#include "config/ConfigFile.h"
#include "protocol/ConfigLink.h"
#include "protocol/SessionState.h"
#ifdef Q_OS_WIN
#include "WindowsAccess.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlane;
using namespace Qt::StringLiterals;
using F = BoardConfig::Field;

namespace {

// A board fresh from the factory: 192.168.0.10/24, its MAC ending in last.
ListedBoard factoryBoard(std::uint8_t last)
{
    BoardConfig r;
    r.setMac({0x02, 0x00, 0x0A, 0x4D, 0x00, last});
    r.setAddress(F::IP, {192, 168, 0, 10});
    r.setAddress(F::Subnet, {255, 255, 255, 0});
    r.setAddress(F::GW, {192, 168, 0, 1});
    r.setU16(F::Port, 4001);
    r.setByte(F::Speed, 244);
    r.setByte(F::DataBits, 8);
    r.setByte(F::StopBits, 1);
    r.setByte(F::DChar, 13);
    r.setU16(F::DSize, 512);
    r.setByte(F::Version, 2);
    r.setByte(F::Version + 1, 1);
    return ListedBoard{r.macText(), r, BoardOrigin{}};
}

QList<ListedBoard> boards(int count)
{
    QList<ListedBoard> list;
    for (int i = 0; i < count; ++i)
        list << factoryBoard(std::uint8_t(0x10 + i));
    return list;
}

QStringList column(const CommissionTable &table, int column)
{
    QStringList texts;
    for (int r = 0; r < table.rowCount(); ++r)
        texts << table.index(r, column).data().toString();
    return texts;
}

} // namespace

class TestCommissionTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changeCountText_data();
    void changeCountText();
    void numberingSkipsUncheckedRowsAndLocalAddresses();
    void numberingThatRunsOutChangesNothing();
    void importedColumnsAreKeptAndExported();
    void importedRowsTakeTheBoardAtTheirCurrentIp();
    void exportedPlanIsImportedAgain_data();
    void exportedPlanIsImportedAgain();
    void dryRunTellsEachRow();
    void aMacOfManyBoardsIsRefused();
    void fileWarningsGoToTheirRows();

private:
    // plano/modelos/a.json (a template), plano/fw.bin, plano/.oculto.bin, fora.bin beside
    // plano, and the link atalho -> plano.
    QTemporaryDir m_tree;
    QString planFolder() const { return m_tree.filePath(u"plano"_s); }
};

void TestCommissionTable::changeCountText_data()
{
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << u"Sem alterações"_s;
    QTest::newRow("one") << 1 << u"1 alteração"_s;
    QTest::newRow("many") << 12 << u"12 alterações"_s;
}

void TestCommissionTable::changeCountText()
{
    QFETCH(int, changes);
    QFETCH(QString, text);
    QCOMPARE(CommissionController::changeCountText(changes), text);
}

void TestCommissionTable::numberingSkipsUncheckedRowsAndLocalAddresses()
{
    CommissionTable table;
    table.setBoards(boards(4));
    // An unchecked row keeps an address it is to get; this computer holds another.
    QVERIFY(table.setData(table.index(1, CommissionTable::NewIp), u"192.168.0.21"_s));
    table.setChecked(1, false);
    QCOMPARE(
        table.numberAddresses(QHostAddress(u"192.168.0.20"_s), {QHostAddress(u"192.168.0.22"_s)}),
        QString());
    QCOMPARE(
        column(table, CommissionTable::NewIp),
        (QStringList{u"192.168.0.20"_s, u"192.168.0.21"_s, u"192.168.0.23"_s, u"192.168.0.24"_s}));
}

void TestCommissionTable::numberingThatRunsOutChangesNothing()
{
    CommissionTable table;
    table.setBoards(boards(3));
    const QString error = table.numberAddresses(QHostAddress(u"192.168.0.253"_s), {});
    QVERIFY2(error.contains(u"192.168.0.0/24"_s), qPrintable(error));
    QCOMPARE(column(table, CommissionTable::NewIp), QStringList(3));
}

// Columns the table does not show come back in the exported plan, cell for cell; the plan's
// rows are checked, the others not.
void TestCommissionTable::importedColumnsAreKeptAndExported()
{
    CommissionTable table;
    table.setBoards(boards(3));
    const QString mac0 = table.row(0).board.key;
    const QString mac2 = table.row(2).board.key;
    const QByteArray csv = u"MAC;Tag;Speed;IP;FirmwareVersion\r\n"
                           "%1;TQ-1;9600;192.168.0.31;2.2\r\n"
                           "%2;TQ-3;;192.168.0.33;\r\n"
                           "02:00:0A:4D:00:99;fora;;;\r\n"_s.arg(mac0, mac2)
                               .toUtf8();
    const PlanReading reading = parsePlan(csv, u"p.csv"_s, u"/tmp"_s);
    QVERIFY2(reading.plan, qPrintable(messages(reading.errors).join(u'\n')));
    QCOMPARE(table.importPlan(*reading.plan), QStringList{u"02:00:0A:4D:00:99"_s});
    QCOMPARE(table.checkedRows(), (QList<int>{0, 2}));
    QCOMPARE(table.extraColumns(), (QStringList{u"Speed"_s, u"FirmwareVersion"_s}));
    QCOMPARE(column(table, CommissionTable::Tag), (QStringList{u"TQ-1"_s, {}, u"TQ-3"_s}));
    QCOMPARE(column(table, CommissionTable::NewIp),
             (QStringList{u"192.168.0.31"_s, {}, u"192.168.0.33"_s}));

    const PlanReading again = parsePlan(table.planCsv({}), u"again.csv"_s, u"/tmp"_s);
    QVERIFY2(again.plan, qPrintable(messages(again.errors).join(u'\n')));
    QCOMPARE(again.plan->rows.size(), 3);
    const PlanRow &first = again.plan->rows[0];
    QCOMPARE(first.firmwareVersion, u"2.2"_s);
    QVERIFY(first.settings.contains(u"Speed=9600"_s));
    QVERIFY(first.settings.contains(u"IP=192.168.0.31"_s));
    QCOMPARE(again.plan->rows[2].firmwareVersion, QString());
}

// The table names each board by MAC itself: IP atual only finds the row, and one address
// that two boards report, or that none does, is told with the other plan rows left out.
void TestCommissionTable::importedRowsTakeTheBoardAtTheirCurrentIp()
{
    CommissionTable table;
    QList<ListedBoard> found = boards(3);
    found[1].record.setAddress(F::IP, {10, 79, 0, 12});
    table.setBoards(found);
    const PlanReading reading = parsePlan("IP atual;Tag\n10.79.0.12;TQ-2\n192.168.0.10;a\n"
                                          "10.79.0.99;b\n"_ba,
                                          u"p.csv"_s, u"/tmp"_s);
    QVERIFY2(reading.plan, qPrintable(messages(reading.errors).join(u'\n')));
    QCOMPARE(table.importPlan(*reading.plan),
             (QStringList{u"192.168.0.10 (IP 192.168.0.10 informado por 2 Vorlanes: %1, %2)"_s.arg(
                              found[0].key, found[2].key),
                          u"10.79.0.99 (nenhum Vorlane respondeu em 10.79.0.99)"_s}));
    QCOMPARE(table.checkedRows(), QList<int>{1});
    QCOMPARE(column(table, CommissionTable::Tag), (QStringList{{}, u"TQ-2"_s, {}}));
    QCOMPARE(table.extraColumns(), QStringList());
}

void TestCommissionTable::exportedPlanIsImportedAgain_data()
{
    QTest::addColumn<QString>("templateFile"); // in the tree
    QTest::addColumn<QString>("firmwareFile");
    QTest::addColumn<QString>("templateCell"); // as the exported plan writes it
    QTest::addColumn<QString>("firmwareCell");
    QTest::addColumn<QStringList>("refused");

    QVERIFY(m_tree.isValid() && QDir(m_tree.path()).mkpath(u"plano/modelos"_s));
    QFile model(m_tree.filePath(u"plano/modelos/a.json"_s));
    QVERIFY(model.open(QIODevice::WriteOnly) &&
            model.write(ConfigFile::toJson(factoryBoard(0x01).record, false)) > 0);
    model.close();
    for (const QString &name : {u"plano/fw.bin"_s, u"plano/.oculto.bin"_s, u"fora.bin"_s}) {
        QFile file(m_tree.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
    }
    QVERIFY(QFile::link(u"plano"_s, m_tree.filePath(u"atalho"_s)));

    // Four rows hold the files; the fifth holds none.
    const QString rows = u"02:00:0A:4D:00:10, 02:00:0A:4D:00:11, 02:00:0A:4D:00:12 e mais 1"_s;
    const QString outside = m_tree.filePath(u"fora.bin"_s);
    const QString hidden = m_tree.filePath(u"plano/.oculto.bin"_s);
    QTest::newRow("inside the folder") << u"plano/modelos/a.json"_s << u"plano/fw.bin"_s
                                       << u"modelos/a.json"_s << u"fw.bin"_s << QStringList();
    QTest::newRow("through a link to the folder")
        << u"atalho/modelos/a.json"_s << u"atalho/fw.bin"_s << u"modelos/a.json"_s << u"fw.bin"_s
        << QStringList();
    // The message shows them with the system's separators.
    QTest::newRow("firmware outside")
        << u"plano/modelos/a.json"_s << u"fora.bin"_s << u"modelos/a.json"_s << outside
        << QStringList{u"Firmware %1 (%2): o arquivo fica fora da pasta do plano"_s.arg(
               QDir::toNativeSeparators(outside), rows)};
    QTest::newRow("hidden firmware, no template")
        << QString() << u"plano/.oculto.bin"_s << QString() << hidden
        << QStringList{u"Firmware %1 (%2): arquivos ocultos não são aceitos"_s.arg(
               QDir::toNativeSeparators(hidden), rows)};
}

// Files inside the saved plan's folder are written relative to it and importing the plan
// takes the same files; any other file keeps its full path, the import still refuses it, and
// the user is told which.
void TestCommissionTable::exportedPlanIsImportedAgain()
{
    QFETCH(QString, templateFile);
    QFETCH(QString, firmwareFile);
    QFETCH(QString, templateCell);
    QFETCH(QString, firmwareCell);
    QFETCH(QStringList, refused);
#ifdef Q_OS_WIN
    if (templateFile.startsWith(u"atalho/"_s))
        QSKIP("Windows: QFile::link makes a shortcut, an ordinary file that no path goes through");
#endif
    CommissionTable table;
    table.setBoards(boards(5));
    table.setChecked(4, false);
    if (!templateFile.isEmpty())
        table.setFileOfChecked(CommissionTable::Template, m_tree.filePath(templateFile));
    table.setFileOfChecked(CommissionTable::Firmware, m_tree.filePath(firmwareFile));

    const PlanExport exported = table.exportPlan(planFolder());
    QCOMPARE(exported.refusedFiles, refused);
    int badLine = 0;
    const auto records = parseCsv(QString::fromUtf8(exported.csv), u';', &badLine);
    QVERIFY(records && records->size() == 6);
    QCOMPARE(records->at(1).cells.mid(6, 2), (QStringList{templateCell, firmwareCell}));
    QCOMPARE(records->at(5).cells.mid(6, 2), QStringList(2));

    const PlanReading reading = parsePlan(exported.csv, u"p.csv"_s, planFolder());
    if (!refused.isEmpty()) {
        QVERIFY(!reading.plan);
        QCOMPARE(reading.errors.size(), 4);
        const QString message = exported.message();
        QVERIFY2(message.startsWith(u"O plano foi salvo, mas "_s), qPrintable(message));
        for (const QString &line : std::as_const(refused))
            QVERIFY2(message.contains(u'\n' + line + u'\n'), qPrintable(message));
        return;
    }
    QCOMPARE(exported.message(), QString());
    QVERIFY2(reading.plan, qPrintable(messages(reading.errors).join(u'\n')));
    CommissionTable again;
    again.setBoards(boards(5));
    QCOMPARE(again.importPlan(*reading.plan), QStringList());
    for (int r = 0; r < 5; ++r) {
        const auto same = [](const QString &path) {
            return QFileInfo(path).canonicalFilePath();
        };
        QCOMPARE(again.row(r).templatePath, same(table.row(r).templatePath));
        QCOMPARE(again.row(r).firmwarePath, same(table.row(r).firmwarePath));
    }
}

// The dry run: each checked row's change count, refusals named by the table's column, the
// warning flag and the pane's lines; unchecked rows say nothing.
void TestCommissionTable::dryRunTellsEachRow()
{
    SessionState state;
    ConfigLink link(state);
    CommissionTable table;
    table.setBoards(boards(5));
    CommissionController controller(table, link);
    const auto set = [&](int row, int column, const QString &text) {
        QVERIFY(table.setData(table.index(row, column), text));
    };
    set(0, CommissionTable::NewIp, u"192.168.0.20"_s);
    set(1, CommissionTable::NewIp, u"192.168.0.21"_s);
    set(1, CommissionTable::Gateway, u"10.1.1.1"_s); // outside the network: a warning
    set(2, CommissionTable::Subnet, u"255.255.300.0"_s);
    set(3, CommissionTable::NewIp, u"192.168.0.20"_s); // the same as row 0: refused
    // Row 4 keeps the shared factory address; unchecked, it holds it alone.
    table.setChecked(4, false);
    controller.verify();
    const QStringList states = column(table, CommissionTable::State);
    QCOMPARE(states[0].left(15), u"O IP 192.168.0."_s);
    QCOMPARE(states[1], u"2 alterações"_s);
    QVERIFY2(states[2].startsWith(u"Máscara: "_s), qPrintable(states[2]));
    QCOMPARE(states[3], states[0]);
    QCOMPARE(states[4], QString());
    QCOMPARE(table.row(1).details.value(0), u"IP: 192.168.0.10 → 192.168.0.21"_s);
    QCOMPARE(table.row(1).details.value(1), u"GW: 192.168.0.1 → 10.1.1.1"_s);
    QVERIFY(table.row(1).details.value(2).contains(u"o gateway 10.1.1.1 fica fora da rede"_s));
    QVERIFY(table.index(1, CommissionTable::State).data(CommissionTable::WarningRole).toBool());

    // Apart, every row can go: one change each, no warning.
    set(3, CommissionTable::NewIp, u"192.168.0.23"_s);
    set(1, CommissionTable::Gateway, u"192.168.0.1"_s);
    set(2, CommissionTable::Subnet, u"255.255.255.0"_s);
    set(2, CommissionTable::NewIp, u"192.168.0.22"_s);
    controller.verify();
    QCOMPARE(column(table, CommissionTable::State),
             (QStringList{u"1 alteração"_s, u"1 alteração"_s, u"1 alteração"_s, u"1 alteração"_s,
                          QString()}));
    for (int r = 0; r < 4; ++r)
        QVERIFY(
            !table.index(r, CommissionTable::State).data(CommissionTable::WarningRole).toBool());
}

// A board whose MAC more than one board answers with: its row is refused with the reason
// and never runs; the other rows are prepared as usual.
void TestCommissionTable::aMacOfManyBoardsIsRefused()
{
    SessionState state;
    ConfigLink link(state);
    CommissionTable table;
    QList<ListedBoard> list = boards(2);
    list[1].macBoards = 3;
    table.setBoards(list);
    CommissionController controller(table, link);
    QVERIFY(table.setData(table.index(0, CommissionTable::NewIp), u"192.168.0.20"_s));
    QVERIFY(table.setData(table.index(1, CommissionTable::NewIp), u"192.168.0.21"_s));
    const QString refused = u"MAC 02:00:0A:4D:00:11 informado por 3 Vorlanes"_s;
    controller.verify();
    QCOMPARE(column(table, CommissionTable::State), (QStringList{u"1 alteração"_s, refused}));
    QVERIFY(table.index(1, CommissionTable::State).data(CommissionTable::WarningRole).toBool());
    QCOMPARE(table.row(1).details, QStringList{refused});

    // With only that row checked there is nothing to run.
    table.setChecked(0, false);
    QVERIFY(!controller.apply());
    QVERIFY(!controller.isRunning());
    QCOMPARE(table.row(1).state, refused);
}

// A file's warnings go to the rows that use that file, by its path: a row whose file's path
// is only the start of the other's gets none of them.
void TestCommissionTable::fileWarningsGoToTheirRows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath(u"a.json"_s);
    QString error;
    QVERIFY2(ConfigFile::save(settings, factoryBoard(0x10).record, false, &error),
             qPrintable(error));
    const QString firmware = settings + u".bin"_s;
    {
        QFile file(firmware);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'f'));
    }
    // Everyone may change the firmware file: it is warned of.
#ifdef Q_OS_WIN
    QVERIFY(WindowsAccess::allowWrite(firmware, WindowsAccess::Everyone));
#else
    QVERIFY(QFile::setPermissions(firmware, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadOther | QFile::WriteOther));
#endif
    SessionState state;
    ConfigLink link(state);
    CommissionTable table;
    table.setBoards(boards(2));
    CommissionController controller(table, link);
    QVERIFY(table.setData(table.index(0, CommissionTable::NewIp), u"192.168.0.20"_s));
    QVERIFY(table.setData(table.index(1, CommissionTable::NewIp), u"192.168.0.21"_s));
    table.setFile(0, CommissionTable::Template, settings);
    table.setFile(1, CommissionTable::Firmware, firmware);
    controller.verify();
    const QString shownFirmware = QDir::toNativeSeparators(firmware);
    const auto warnedOfFirmware = [&](int row) {
        const QStringList details = table.row(row).details;
        return std::any_of(details.cbegin(), details.cend(),
                           [&](const QString &line) { return line.contains(shownFirmware); });
    };
    QVERIFY2(warnedOfFirmware(1), qPrintable(table.row(1).details.join(u'\n')));
    QVERIFY2(!warnedOfFirmware(0), qPrintable(table.row(0).details.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestCommissionTable)
#include "tst_commissiontable.moc"
