// The --ip-from numbering, and plans prepared against the boards a search found: targets
// built as a write builds them, the row errors, and the warnings of a dry run.

#include "commission/AddressNumbering.h"
#include "commission/CommissionPreparation.h"
#include "commission/PlanReader.h"

#include <QTest>

using namespace vorlane;
using namespace Qt::StringLiterals;
using F = BoardConfig::Field;

namespace {

QHostAddress ip(const char *text)
{
    // Builds an address from text, so a bad string gives a null QHostAddress rather than a build
    // error.
    return QHostAddress(QLatin1String(text));
}

// A board fresh from the factory: 192.168.0.10/24, answering on lab0 (10.77.0.1/16).
ListedBoard factoryBoard(std::uint8_t last)
{
    BoardConfig r;
    // Only the last MAC byte changes, so factoryBoard(0x0B) answers as 02:00:0A:4D:00:0B.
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
    // Version bytes 2 and 1 are what targetsAreBuiltAsWriteBuildsThem expects back as versionText
    // "2.1".
    r.setByte(F::Version, 2);
    r.setByte(F::Version + 1, 1);
    // A password is enabled and set, so a --secret for TCPPass shows up as a change.
    r.setByte(F::TCPPassEnable, 1);
    r.setTextBytes(F::TCPPass, 8, "boardtcp");
    BoardOrigin origin;
    // Index 2 is what the prepared job carries as origin.interfaceIndex.
    origin.adapter.index = 2;
    origin.adapter.name = u"lab0"_s;
    origin.adapter.ipv4 = {AdapterAddress{ip("10.77.0.1"), 16}};
    // Each board answers from its own sender, 10.77.0.<last>.
    origin.sender = QHostAddress(u"10.77.0.%1"_s.arg(last));
    // The list key is the record's MAC text.
    return ListedBoard{r.macText(), r, origin};
}

CommissionPlan plan(const QByteArray &csv)
{
    // The folder "/tmp" is never read, since these plans have no file columns.
    const PlanReading reading = parsePlan(csv, u"p.csv"_s, u"/tmp"_s);
    // A plan the reader refuses is logged and replaced by an empty plan, so the calling test fails
    // on its own checks.
    if (!reading.plan)
        qWarning("%s", qPrintable(messages(reading.errors).join(u'\n')));
    return reading.plan.value_or(CommissionPlan{});
}

} // namespace

class TestCommissionPreparation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbering_data();
    void numbering();
    void targetsAreBuiltAsWriteBuildsThem();
    void everyFailingRowIsListed();
    void whatTheBoardKeepsIsNoChange_data();
    void whatTheBoardKeepsIsNoChange();
    void warnings_data();
    void warnings();
    void boardFoundByARange_data();
    void boardFoundByARange();
};

void TestCommissionPreparation::numbering_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("given"); // one per row; empty: to number
    QTest::addColumn<QString>("subnet");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("expected"); // empty: runs out

    // No addresses are taken, so three rows to number get three consecutive addresses.
    QTest::newRow("plain") << u"192.168.0.20"_s << QStringList{{}, {}, {}} << u"255.255.255.0"_s
                           << QStringList{}
                           << QStringList{u"192.168.0.20"_s, u"192.168.0.21"_s, u"192.168.0.22"_s};
    // .21 and .24 are taken, and row 2 keeps its own .22. Row 1 gets .20, row 3 skips .21 and .22
    // to get .23, and row 4 skips .24 to get .25.
    QTest::newRow("skips this PC, outside boards and other rows")
        << u"192.168.0.20"_s << QStringList{{}, u"192.168.0.22"_s, {}, {}} << u"255.255.255.0"_s
        << QStringList{u"192.168.0.21"_s, u"192.168.0.24"_s}
        << QStringList{u"192.168.0.20"_s, u"192.168.0.22"_s, u"192.168.0.23"_s, u"192.168.0.25"_s};
    QTest::newRow("skips the network address")
        << u"10.0.0.0"_s << QStringList{{}} << u"255.255.255.0"_s << QStringList{}
        << QStringList{u"10.0.0.1"_s};
    // .253 and .254 fit but .255 is the broadcast address. The third row runs out, so no row gets
    // an address.
    QTest::newRow("stops before the broadcast address")
        << u"10.0.0.253"_s << QStringList{{}, {}, {}} << u"255.255.255.0"_s << QStringList{}
        << QStringList{};
    // .253 is taken, the first row gets .254 and the second has nothing left, so the whole
    // numbering fails.
    QTest::newRow("last address before broadcast")
        << u"10.0.0.253"_s << QStringList{{}, {}} << u"255.255.255.0"_s
        << QStringList{u"10.0.0.253"_s} << QStringList{};
    QTest::newRow("a small subnet") << u"10.0.0.5"_s << QStringList{{}, {}} << u"255.255.255.248"_s
                                    << QStringList{} << QStringList{u"10.0.0.5"_s, u"10.0.0.6"_s};
    // .253 and .254, then .255, the broadcast. There is no address past the top, so the third row
    // runs out.
    QTest::newRow("top of the address space")
        << u"255.255.255.253"_s << QStringList{{}, {}, {}} << u"255.255.255.0"_s << QStringList{}
        << QStringList{};
}

void TestCommissionPreparation::numbering()
{
    QFETCH(QString, first);
    QFETCH(QStringList, given);
    QFETCH(QString, subnet);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, expected);
    QList<NumberedRow> rows;
    // An empty string stands for a row with no IP of its own, which numbering must fill in. Every
    // row carries its own subnet.
    for (const QString &address : given)
        rows << NumberedRow{address.isEmpty() ? std::nullopt
                                              : std::optional<QHostAddress>(QHostAddress(address)),
                            QHostAddress(subnet)};
    QList<QHostAddress> takenAddresses;
    for (const QString &address : taken)
        takenAddresses << QHostAddress(address);
    const AddressNumbering numbering = numberAddresses(QHostAddress(first), rows, takenAddresses);
    // Running out gives no addresses at all, plus an error about the network.
    if (expected.isEmpty()) {
        QVERIFY(!numbering.addresses);
        QVERIFY2(numbering.error.startsWith(u"--ip-from: a rede "_s), qPrintable(numbering.error));
        return;
    }
    QVERIFY2(numbering.addresses, qPrintable(numbering.error));
    QStringList got;
    // There is one result per row, and rows that already had an address keep it.
    for (const QHostAddress &address : *numbering.addresses)
        got << address.toString();
    QCOMPARE(got, expected);
}

void TestCommissionPreparation::targetsAreBuiltAsWriteBuildsThem()
{
    // The template's settings over the board's, its identity kept; the row's cells over the
    // template; --ip-from for the row without an IP; the password from --secret.
    // The template as the reader would have read it from the row's Template cell.
    CommissionPlan p = plan("MAC;Tag;IP;Speed\n"
                            "02:00:0A:4D:00:0B;A;;19200\n"
                            "02:00:0A:4D:00:0C;B;192.168.0.50;\n");
    QCOMPARE(p.rows.size(), 2);
    // The template starts from a board record, then changes IP, Port, Speed and Version.
    ConfigFileContents file;
    file.record = factoryBoard(0x7F).record;
    file.record.setAddress(F::IP, {10, 1, 1, 1});
    file.record.setU16(F::Port, 5005);
    file.record.setByte(F::Speed, 255); // 1200
    // The template's version is not used: the target keeps the board's 2.1, because a board's
    // identity is never taken from the template.
    file.record.setByte(F::Version, 3);
    // Only row A has a template, so row B keeps the board's own port, 4001.
    p.rows[0].templatePath = u"/tmp/t.json"_s;
    p.templates.insert(u"/tmp/t.json"_s, file);

    PreparationInput input;
    // The boards are found in a different order from the plan's. Jobs follow plan rows and are
    // matched by MAC, so job A's reported record is found[1].
    input.found = {factoryBoard(0x0C), factoryBoard(0x0B), factoryBoard(0x0D)};
    input.secrets = {u"TCPPass=novatcp"_s};
    // ipFrom is row B's own address, so numbering has to skip it for row A.
    input.ipFrom = ip("192.168.0.50");
    const CommissionPreparation prepared = prepareCommission(p, input);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(messages(prepared.errors).join(u'\n')));
    QCOMPARE(prepared.jobs.size(), 2);
    // For each job, the index of the plan row it came from.
    QCOMPARE(prepared.rows, (QList<int>{0, 1}));

    const CommissionJob &a = prepared.jobs[0];
    QCOMPARE(a.tag, u"A"_s);
    // reported is the record the board gave when found, unchanged.
    QCOMPARE(a.reported, input.found[1].record);
    QCOMPARE(a.origin.interfaceIndex, 2);
    QCOMPARE(a.target->macText(), u"02:00:0A:4D:00:0B"_s);
    QCOMPARE(a.target->versionText(), u"2.1"_s);
    // 192.168.0.50 is row B's own cell: row A takes the next one.
    QCOMPARE(a.target->addressText(F::IP), u"192.168.0.51"_s);
    QCOMPARE(a.target->u16(F::Port), 5005);
    QCOMPARE(a.target->byte(F::Speed), std::uint8_t(250)); // 19200, the row over the template
    QVERIFY(a.needsWrite());

    const CommissionJob &b = prepared.jobs[1];
    QCOMPARE(b.target->addressText(F::IP), u"192.168.0.50"_s);
    QCOMPARE(b.target->u16(F::Port), 4001);
    // Row B changes only its IP and the password. The password change carries no old or new value.
    const QList<FieldChange> expected{
        {u"IP"_s, u"192.168.0.10"_s, u"192.168.0.50"_s},
        {u"TCPPass"_s, {}, {}, true},
    };
    QCOMPARE(prepared.changes[1], expected);
    // A board that answered but has no row is listed by MAC, not turned into a job.
    QCOMPARE(prepared.unplanned, QStringList{u"02:00:0A:4D:00:0D"_s});
}

void TestCommissionPreparation::whatTheBoardKeepsIsNoChange_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("connect"); // the Connect byte the board reports
    QTest::addColumn<QStringList>("changed");
    // With Connect 1 and no cells, the target equals what the board reports.
    QTest::newRow("a connected board, nothing to change")
        << "MAC\n02:00:0A:4D:00:0B\n"_ba << 1 << QStringList{};
    QTest::newRow("a connected board, a new port")
        << "MAC;Port\n02:00:0A:4D:00:0B;4002\n"_ba << 1 << QStringList{u"Port"_s};
    // An unusual Connect value still makes no change on its own.
    QTest::newRow("a board in an unusual state, nothing to change")
        << "MAC\n02:00:0A:4D:00:0B\n"_ba << 7 << QStringList{};
}

// Whether a write is due, the changes it shows and what verifies it agree: the bytes a board
// keeps for itself are none of them.
void TestCommissionPreparation::whatTheBoardKeepsIsNoChange()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, connect);
    QFETCH(QStringList, changed);
    PreparationInput input;
    input.found = {factoryBoard(0x0B)};
    // Only the Connect byte differs from the factory board, so any change comes from the plan.
    input.found[0].record.setByte(F::Connect, static_cast<std::uint8_t>(connect));
    const CommissionPreparation prepared = prepareCommission(plan(csv), input);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(messages(prepared.errors).join(u'\n')));
    QCOMPARE(prepared.jobs.size(), 1);
    const CommissionJob &job = prepared.jobs[0];
    QStringList shown;
    for (const FieldChange &change : prepared.changes[0])
        shown << change.field;
    QCOMPARE(shown, changed);
    // The same list decides whether a write is due.
    QCOMPARE(job.needsWrite(), !changed.isEmpty());
    // After a write, the fields still unmatched are exactly the changes that were shown.
    QCOMPARE(unverifiedFields(*job.target, job.reported), changed);
    // A board that took the target reports it with its own status and version.
    BoardConfig adopted = *job.target;
    adopted.setByte(F::Connect, static_cast<std::uint8_t>(connect));
    adopted.setByte(F::Version, 3);
    // holdsRecord accepts the target despite the Connect and Version bytes the board sets itself.
    QVERIFY(holdsRecord(*job.target, adopted));
}

void TestCommissionPreparation::everyFailingRowIsListed()
{
    // The reader accepts every row here. The bad Speed and Port values are refused only by
    // prepareCommission.
    const CommissionPlan p = plan("MAC;Speed;Port\n"
                                  "02:00:0A:4D:00:0B;9601;\n"
                                  "02:00:0A:4D:00:0C;;4002\n"
                                  "02:00:0A:4D:00:0D;;x\n");
    PreparationInput input;
    input.found = {factoryBoard(0x0B), factoryBoard(0x0C), factoryBoard(0x0D)};
    const CommissionPreparation prepared = prepareCommission(p, input);
    QCOMPARE(prepared.errors.size(), 2);
    QVERIFY2(messages(prepared.errors)[0].startsWith(u"p.csv:2:Speed: campo \"Speed\": "_s),
             qPrintable(messages(prepared.errors)[0]));
    QVERIFY2(messages(prepared.errors)[1].startsWith(u"p.csv:4:Port: campo \"Port\": "_s),
             qPrintable(messages(prepared.errors)[1]));
}

void TestCommissionPreparation::warnings_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("local");
    // The address that board D reports, which lets the third case put an unplanned board on a
    // target address.
    QTest::addColumn<QString>("unplannedIp"); // what board D reports; empty: the factory's
    QTest::addColumn<QStringList>("expected");
    // How many warnings are marked as clashes.
    QTest::addColumn<int>("clashes");

    // Placeholders are the board's MAC and its target IP. lab0 comes from factoryBoard.
    const QString outside = u"%1: o IP %2 fica fora da rede do adaptador lab0 (10.77.0.1/16): "
                            "depois da gravação só o broadcast alcança este Vorlane, e o "
                            "firmware não."_s;
    // Boards B, C and D are found; every target lies outside lab0's network.
    QTest::newRow("one IP for two rows, a missing row, an unplanned board")
        << QByteArray("MAC;IP\n02:00:0A:4D:00:0B;192.168.0.20\n02:00:0A:4D:00:0C;192.168.0.20\n"
                      "02:00:0A:4D:00:0E;192.168.0.21\n")
        << QStringList{} << QString()
        << QStringList{u"O IP 192.168.0.20 é o destino de 2 linhas do plano: 02:00:0A:4D:00:0B, "
                       "02:00:0A:4D:00:0C."_s,
                       outside.arg(u"02:00:0A:4D:00:0B"_s, u"192.168.0.20"_s),
                       outside.arg(u"02:00:0A:4D:00:0C"_s, u"192.168.0.20"_s),
                       u"02:00:0A:4D:00:0E (linha 4): não respondeu à procura."_s,
                       u"02:00:0A:4D:00:0D: respondeu, mas não está no plano."_s}
        << 1;
    QTest::newRow("held by this PC and by a board outside the plan, network, gateway")
        << QByteArray("MAC;IP;Subnet;GW\n02:00:0A:4D:00:0B;10.77.0.1;255.255.0.0;\n"
                      "02:00:0A:4D:00:0C;192.168.0.0;;192.168.1.1\n"
                      "02:00:0A:4D:00:0D;192.168.0.10;;\n")
        << QStringList{u"10.77.0.1"_s} << QString()
        << QStringList{u"02:00:0A:4D:00:0B: o IP 10.77.0.1 é deste computador."_s,
                       u"02:00:0A:4D:00:0B: o gateway 192.168.0.1 fica fora da rede "
                       "10.77.0.0/16."_s,
                       u"02:00:0A:4D:00:0C: o IP 192.168.0.0 é o endereço de rede da rede "
                       "192.168.0.0/24."_s,
                       u"02:00:0A:4D:00:0C: o gateway 192.168.1.1 fica fora da rede "
                       "192.168.0.0/24."_s,
                       outside.arg(u"02:00:0A:4D:00:0C"_s, u"192.168.0.0"_s),
                       outside.arg(u"02:00:0A:4D:00:0D"_s, u"192.168.0.10"_s)}
        << 1;
    // Board D is outside the plan but already reports .255, which C targets. That is also the
    // broadcast address of C's /24.
    QTest::newRow("a board outside the plan holds the target, broadcast address")
        << QByteArray("MAC;IP\n02:00:0A:4D:00:0B;192.168.0.10\n02:00:0A:4D:00:0C;192.168.0.255\n")
        << QStringList{} << u"192.168.0.255"_s
        << QStringList{outside.arg(u"02:00:0A:4D:00:0B"_s, u"192.168.0.10"_s),
                       u"02:00:0A:4D:00:0C: o IP 192.168.0.255 já é informado pelo Vorlane "
                       "02:00:0A:4D:00:0D, fora do plano."_s,
                       u"02:00:0A:4D:00:0C: o IP 192.168.0.255 é o endereço de broadcast da "
                       "rede 192.168.0.0/24."_s,
                       outside.arg(u"02:00:0A:4D:00:0C"_s, u"192.168.0.255"_s),
                       u"02:00:0A:4D:00:0D: respondeu, mas não está no plano."_s}
        << 1;
}

void TestCommissionPreparation::warnings()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, local);
    PreparationInput input;
    input.found = {factoryBoard(0x0B), factoryBoard(0x0C), factoryBoard(0x0D)};
    QFETCH(QString, unplannedIp);
    // v is computed even for an empty string, but it is used only when one was given.
    if (const quint32 v = QHostAddress(unplannedIp).toIPv4Address(); !unplannedIp.isEmpty())
        input.found[2].record.setAddress(F::IP, {std::uint8_t(v >> 24), std::uint8_t(v >> 16),
                                                 std::uint8_t(v >> 8), std::uint8_t(v)});
    for (const QString &address : local)
        input.localAddresses << QHostAddress(address);
    const CommissionPreparation prepared = prepareCommission(plan(csv), input);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(messages(prepared.errors).join(u'\n')));
    QStringList texts;
    int clashes = 0;
    for (const PlanWarning &warning : prepared.warnings) {
        texts << warning.text;
        clashes += warning.clash ? 1 : 0;
    }
    QTEST(texts, "expected");
    QTEST(clashes, "clashes");
    // hasClash is true exactly when at least one warning is a clash.
    QCOMPARE(prepared.hasClash(), clashes > 0);
}

void TestCommissionPreparation::boardFoundByARange_data()
{
    QTest::addColumn<bool>("range");
    QTest::addColumn<bool>("ipShared");
    QTest::addColumn<QString>("refusal"); // empty: the board gets its job
    // The board keeps a job, and its origin is copied into it.
    QTest::newRow("found by a range") << true << false << QString();
    // Its requests would go to an address that another board reports too.
    QTest::newRow("found by a range, its IP reported by another")
        << true << true << u"IP 192.168.0.10 informado por 2 Vorlanes"_s;
    // A broadcast reaches the board by its MAC, whoever else reports the IP.
    QTest::newRow("found by the broadcast, its IP reported by another")
        << false << true << QString();
}

void TestCommissionPreparation::boardFoundByARange()
{
    QFETCH(bool, range);
    QFETCH(bool, ipShared);
    QFETCH(QString, refusal);
    ListedBoard board = factoryBoard(0x0B);
    if (range) {
        // The adapter origin is cleared and the board is marked as found directly, by a range,
        // from 10.79.0.11.
        board.origin = BoardOrigin{};
        board.origin.direct = true;
        board.origin.range = true;
        board.origin.sender = ip("10.79.0.11");
    }
    ListedBoard other = factoryBoard(0x0C);
    // Without sharing, the other board is moved to .11, so only the ranged board reports .10.
    if (!ipShared)
        other.record.setAddress(F::IP, {192, 168, 0, 11});
    PreparationInput input;
    input.found = {board, other};
    // A single change, to Port, so there is always something to write.
    const CommissionPreparation prepared =
        prepareCommission(plan("MAC;Port\n02:00:0A:4D:00:0B;4100\n"), input);
    QVERIFY2(prepared.errors.isEmpty(), qPrintable(messages(prepared.errors).join(u'\n')));
    // A refused board gets no job and exactly one refusal, with its reason.
    if (!refusal.isEmpty()) {
        QVERIFY(prepared.jobs.isEmpty());
        QCOMPARE(prepared.refused.size(), 1);
        QCOMPARE(prepared.refused[0].outcome.text(), refusal);
        return;
    }
    QCOMPARE(prepared.jobs.size(), 1);
    const ReplyOrigin &origin = prepared.jobs[0].origin;
    // The job's origin keeps the flags and sender under which the board was found.
    QCOMPARE(origin.direct, range);
    QCOMPARE(origin.range, range);
    QCOMPARE(origin.sender, board.origin.sender);
}

QTEST_GUILESS_MAIN(TestCommissionPreparation)
#include "tst_commissionpreparation.moc"
