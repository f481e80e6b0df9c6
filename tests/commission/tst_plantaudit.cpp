// The audit of a plant: each board found or expected against the plan's target or the
// journal's last verified write, without a socket.

#include "commission/PlanReader.h"
#include "commission/PlantAudit.h"
#include "config/WritePreparation.h"

#include <QJsonArray>
#include <QTest>

using namespace vorlane;
using namespace Qt::StringLiterals;
using F = BoardConfig::Field;

namespace {

// Board n: 02:00:0A:4D:00:0n, 192.168.0.1n/24, port 4001, with a TCP password.
BoardConfig board(int n)
{
    // Every field is set to fixed values so that two calls with the same n compare equal; the
    // audit can then flag only the fields a test changes.
    BoardConfig r;
    r.setMac({0x02, 0x00, 0x0A, 0x4D, 0x00, std::uint8_t(n)});
    r.setAddress(F::IP, {192, 168, 0, std::uint8_t(10 + n)});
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
    r.setByte(F::TCPPassEnable, 1);
    // The board carries a TCP password so the password cases below have a value to differ from.
    r.setTextBytes(F::TCPPass, 8, "boardtcp");
    return r;
}

QString mac(int n)
{
    // The whole board is built only to get its MAC text in the form the plan CSV and the audit
    // lines use.
    return board(n).macText();
}

// "N Field=value ..." : board N with the settings written into it as a write would.
BoardConfig boardFrom(const QString &given)
{
    // The first word must be the board number; the remaining words are passed as Field=value
    // settings.
    QStringList words = given.split(u' ', Qt::SkipEmptyParts);
    const BoardConfig plain = board(words.takeFirst().toInt());
    if (words.isEmpty())
        return plain;
    // A setting that prepareWrite rejects only logs a warning, and the untouched board is used.
    // The test's comparison of lines then fails, not the helper.
    const WritePreparation written = prepareWrite(plain, nullptr, false, words);
    if (!written.record)
        qWarning("%s", qPrintable(written.error.message()));
    return written.record.value_or(plain);
}

// "verified N Field=value ...", "unverified N ...": an entry that wrote that into board N.
JournalEntry entryFrom(const QString &given)
{
    // Every call in these tests has a space; the first word is "verified" or "unverified".
    const qsizetype space = given.indexOf(u' ');
    JournalEntry entry;
    entry.id = QUuid::createUuid();
    entry.operation = JournalEntry::Write;
    entry.finished = true;
    // Only the exact word "verified" marks the entry verified, so "unverified" gives false.
    entry.verified = given.left(space) == u"verified"_s;
    const BoardConfig sent = boardFrom(given.mid(space + 1));
    // The record before the write is the plain board picked by the sent MAC's last byte, so an
    // entry always pairs board N with its written state.
    entry.setRecords(board(sent.mac()[5]), sent);
    return entry;
}

// "MAC verdict", then the differences and the problem joined by "; ".
QStringList described(const PlantAudit &audit)
{
    QStringList lines;
    for (const AuditBoard &b : audit.boards) {
        QStringList parts;
        for (const FieldChange &difference : b.differences)
            parts << difference.text();
        if (!b.problem.isEmpty())
            parts << b.problem;
        // Example: "02:00:0A:4D:00:02 Diferente | Port: 4002 → 4001". Each difference reads
        // "Field: expected → reported", and the problem, if any, comes last.
        lines << b.mac + u' ' + auditVerdictText(b.verdict) +
                     (parts.isEmpty() ? QString() : u" | "_s + parts.join(u"; "_s));
    }
    return lines;
}

} // namespace

class TestPlantAudit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verdicts_data();
    void verdicts();
    void reportAndJson();
};

void TestPlantAudit::verdicts_data()
{
    // The placeholders are filled with arg, so a plan may name fewer MACs than four.
    QTest::addColumn<QString>("plan");        // CSV, %1..%4 the MACs of boards 1..4; empty: none
    QTest::addColumn<QStringList>("found");   // boardFrom texts, in answer order
    QTest::addColumn<QStringList>("journal"); // entryFrom texts, newest first
    QTest::addColumn<QStringList>("expected");

    const QString m1 = mac(1), m2 = mac(2), m3 = mac(3);
    // Board 3 answers but is not in the plan, so it is listed after the plan's rows as unknown.
    // The MAC ending 99 is planned but never answers, so it is absent.
    QTest::newRow("plan: conforming, different, absent, unknown")
        << u"MAC;Port;Speed\n%1;4001;\n%2;4002;19200\n02:00:0A:00:00:99;;\n"_s
        << QStringList{u"3"_s, u"2"_s, u"1"_s} << QStringList{}
        << QStringList{m1 + u" Conforme"_s,
                       m2 + u" Diferente | Port: 4002 → 4001; Speed: 19200 → 9600"_s,
                       u"02:00:0A:00:00:99 Ausente"_s, m3 + u" Desconhecido"_s};
    // The plan's Port cell is empty, so board 1 reporting 4009 is not a difference.
    QTest::newRow("plan: an empty cell keeps what the board reports")
        << u"MAC;Port\n%1;\n"_s << QStringList{u"1 Port=4009"_s} << QStringList{}
        << QStringList{m1 + u" Conforme"_s};
    // Board 1 is judged against the plan even though the journal names it. Board 2 is outside the
    // plan and falls back to its verified write of 4005.
    QTest::newRow("plan first, the journal for a board outside it")
        << u"MAC;Port\n%1;4001\n"_s << QStringList{u"1"_s, u"2"_s}
        << QStringList{u"verified 2 Port=4005"_s, u"verified 1 Port=4007"_s}
        << QStringList{m1 + u" Conforme"_s, m2 + u" Diferente | Port: 4005 → 4001"_s};
    // For board 1 the newer unverified 4008 is passed over for the verified 4003. For board 2 the
    // newest verified write, 4003, wins over the older 4004.
    QTest::newRow("journal: the last verified write counts")
        << QString() << QStringList{u"1 Port=4003"_s, u"2 Port=4003"_s}
        << QStringList{u"unverified 1 Port=4008"_s, u"verified 1 Port=4003"_s,
                       u"verified 2 Port=4003"_s, u"verified 2 Port=4004"_s}
        << QStringList{m1 + u" Conforme"_s, m2 + u" Conforme"_s};
    QTest::newRow("journal: an unverified write expects nothing")
        << QString() << QStringList{u"1"_s} << QStringList{u"unverified 1 Port=4003"_s}
        << QStringList{m1 + u" Desconhecido"_s};
    // Boards that do not answer follow the ones that did, in the journal's newest-first order, so
    // 3 comes before 1.
    QTest::newRow("journal: a board that did not answer is absent, in journal order")
        << QString() << QStringList{u"2"_s}
        << QStringList{u"verified 3 Port=4003"_s, u"verified 2"_s, u"verified 1 Port=4001"_s}
        << QStringList{m2 + u" Conforme"_s, m3 + u" Ausente"_s, m1 + u" Ausente"_s};
    QTest::newRow("journal: a board on DHCP may report any address")
        << QString() << QStringList{u"1 IPMethod=DHCP IP=10.1.2.3"_s}
        << QStringList{u"verified 1 IPMethod=DHCP IP=0.0.0.0"_s}
        << QStringList{m1 + u" Conforme"_s};
    // Board 1 reports a password other than the one written, and it still conforms.
    QTest::newRow("journal: the board's passwords are not held against it")
        << QString() << QStringList{u"1 TCPPass=outra"_s} << QStringList{u"verified 1"_s}
        << QStringList{m1 + u" Conforme"_s};
}

void TestPlantAudit::verdicts()
{
    QFETCH(QString, plan);
    QFETCH(QStringList, found);
    QFETCH(QStringList, journal);
    QFETCH(QStringList, expected);

    // The optional owns the plan for the whole audit, because input.plan only points into it.
    std::optional<CommissionPlan> read;
    if (!plan.isEmpty()) {
        const PlanReading reading =
            parsePlan(plan.arg(mac(1), mac(2), mac(3), mac(4)).toUtf8(), u"p.csv"_s, u"/tmp"_s);
        QVERIFY2(reading.plan, qPrintable(messages(reading.errors).join(u'\n')));
        read = reading.plan;
    }
    AuditInput input;
    // With no plan the audit has only the journal to set what each board should be.
    input.plan = read ? &*read : nullptr;
    for (const QString &given : std::as_const(found)) {
        const BoardConfig record = boardFrom(given);
        input.found << ListedBoard{record.macText(), record, {}};
    }
    for (const QString &given : std::as_const(journal))
        input.journal << entryFrom(given);
    const PlantAudit audit = auditPlant(input);
    QCOMPARE(messages(audit.errors), QStringList());
    QCOMPARE(described(audit), expected);
    // The result is true only when every expected line conforms, and it is also true for an empty
    // list.
    const bool all = std::all_of(expected.cbegin(), expected.cend(),
                                 [](const QString &line) { return line.contains(u" Conforme"_s); });
    QCOMPARE(audit.conforming(), all);
}

// A MAC that two boards answer with is never conforming; the report and the JSON carry each
// verdict with its differences, a password's value never.
void TestPlantAudit::reportAndJson()
{
    // The tag "=X" comes back in the report as "'=X". The second row leaves Tag, Local and Port
    // empty.
    const PlanReading reading =
        parsePlan(u"MAC;Tag;Local;Port\n%1;Bomba 1;Casa;4002\n%2;;;\n02:00:0A:00:00:99;=X;;\n"_s
                      .arg(mac(1), mac(2))
                      .toUtf8(),
                  u"p.csv"_s, u"/tmp"_s);
    QVERIFY(reading.plan);
    AuditInput input;
    input.plan = &*reading.plan;
    // The fourth field, 2, says two boards answered with board 2's MAC. That makes board 2
    // different even though its fields match.
    input.found << ListedBoard{mac(1), board(1), {}} << ListedBoard{mac(2), board(2), {}, 2};
    BoardConfig other = board(4);
    // Board 4 reports a password other than the journal's record, so the password-hiding rule can
    // be checked.
    other.setTextBytes(F::TCPPass, 8, "segredo1");
    input.found << ListedBoard{mac(4), other, {}};
    JournalEntry entry = entryFrom(u"verified 4"_s);
    input.journal << entry;
    const PlantAudit audit = auditPlant(input);
    QCOMPARE(described(audit),
             (QStringList{mac(1) + u" Diferente | Port: 4002 → 4001"_s,
                          mac(2) + u" Diferente | MAC "_s + mac(2) + u" informado por 2 Vorlanes"_s,
                          u"02:00:0A:00:00:99 Ausente"_s, mac(4) + u" Conforme"_s}));
    // Board 4 is the only one that conforms. Boards 1 and 2 differ, and the MAC ending 99 is
    // absent.
    QCOMPARE(audit.summary(), u"Conformes: 1, diferentes: 2, ausentes: 1, desconhecidos: 0"_s);
    // A password that differs is named, never shown.
    QCOMPARE(heldChanges(board(4), other).value(0).text(), u"TCPPass: (alterada)"_s);

    // A fixed UTC time makes the Hora column of each report row predictable.
    const QDateTime time(QDate(2026, 12, 13), QTime(9, 30), Qt::UTC);
    const QByteArray csv = commissionReportCsv(audit.reportRows(time));
    // The first three bytes are dropped before splitting. The trailing empty string comes from the
    // CRLF after the last row.
    QCOMPARE(QString::fromUtf8(csv.mid(3)).split(u"\r\n"_s),
             (QStringList{u"Tag;Local;MAC;IP;Máscara;Gateway;Versão;Resultado;Detalhe;Hora"_s,
                          u"Bomba 1;Casa;"_s + mac(1) +
                              u";192.168.0.11;255.255.255.0;192.168.0.1;2.1;Diferente;Port: 4002 → "
                              u"4001;2026-12-13T09:30:00Z"_s,
                          u";;"_s + mac(2) +
                              u";192.168.0.12;255.255.255.0;192.168.0.1;2.1;Diferente;MAC "_s +
                              mac(2) + u" informado por 2 Vorlanes;2026-12-13T09:30:00Z"_s,
                          u"'=X;;02:00:0A:00:00:99;;;;;Ausente;;2026-12-13T09:30:00Z"_s,
                          u";;"_s + mac(4) +
                              u";192.168.0.14;255.255.255.0;192.168.0.1;2.1;Conforme;;"
                              u"2026-12-13T09:30:00Z"_s,
                          QString()}));

    const QJsonObject first = audit.boards[0].toJson();
    QCOMPARE(first.value(u"verdict").toString(), u"Diferente"_s);
    QCOMPARE(first.value(u"source").toString(), u"plan"_s);
    // Field values go out as JSON numbers, not text, with the plan's value as expected and the
    // board's as reported.
    QCOMPARE(first.value(u"differences").toArray(),
             (QJsonArray{QJsonObject{
                 {u"field"_s, u"Port"_s}, {u"expected"_s, 4002}, {u"reported"_s, 4001}}}));
    const QJsonObject fourth = audit.boards[3].toJson();
    QCOMPARE(fourth.value(u"source").toString(), u"journal"_s);
    // A journal-based verdict names its entry by UUID without braces.
    QCOMPARE(fourth.value(u"entry").toString(), entry.id.toString(QUuid::WithoutBraces));
    // The absent board reported no address, so its IP is null.
    QVERIFY(audit.boards[2].toJson().value(u"IP").isNull());
}

QTEST_GUILESS_MAIN(TestPlantAudit)
#include "tst_plantaudit.moc"
