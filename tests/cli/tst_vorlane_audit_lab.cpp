// vorlane audit against simulated boards in the lab: board 1 has its port changed by hand,
// the journal holds verified writes of boards 1 and 3 and of one that is gone, an unverified
// one of board 2.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"
#include "config/WritePreparation.h"
#include "journal/LocalJournal.h"
#include "protocol/ReplyRecognizer.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::VorlaneRun;

namespace {

// MAC of the journal entry whose board the simulator never starts; initTestCase gives the `gone`
// record these same six bytes, and the first plan names it as text.
const QString Gone = u"02:00:0A:00:00:99"_s;

// Plans and expected verdicts are built from the simulator's MAC for lab board i, so no address is
// written out in the test.
QString mac(int i)
{
    return BoardSimProcess::labBoardMac(i);
}

// "MAC verdict" of each board of the JSON, in its order.
QStringList verdicts(const QJsonObject &json)
{
    // A board object without a MAC or verdict key still yields a line, with an empty half, so a
    // missing field shows as a mismatch instead of being skipped.
    QStringList lines;
    for (const QJsonValue &value : json.value(u"boards").toArray()) {
        const QJsonObject board = value.toObject();
        lines << board.value(u"MAC").toString() + u' ' + board.value(u"verdict").toString();
    }
    return lines;
}

} // namespace

// Every slot reads the journal that initTestCase fills, and every CLI run is a separate process
// that finds that journal through the VORLANE_JOURNAL variable set there.
class TestVorlaneAuditLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void verdictsAndStatus_data();
    void verdictsAndStatus();
    void textAndReport();
    void withoutTheJournal();

private:
    // The record board i reports, from its answer to a search.
    vorlane::BoardConfig reported(int i);
    QString writePlan(const QString &csv);

    // The simulator lives across all slots; its log is read both for the records the boards
    // reported and for what each CLI run sent them.
    BoardSimProcess m_sim;
    // Holds the journal and the plan; writePlan rewrites the same plano.csv on each call.
    QTemporaryDir m_dir;
};

void TestVorlaneAuditLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
    // Board 1 starts on port 4002, so the verified Port=4001 write recorded for it below no longer
    // matches what it reports.
    QVERIFY2(
        m_sim.start(BoardSimProcess::labBoardArguments({u"0"_s, u"1:port=4002"_s, u"2"_s, u"3"_s})),
        qPrintable(m_sim.errorString()));
    const QString journalPath = m_dir.filePath(u"journal.sqlite"_s);
    // Set before the first run, so this search and every later run in any slot use the same
    // journal file.
    qputenv("VORLANE_JOURNAL", QFile::encodeName(journalPath));
    // The search makes each board answer with its record, which is what reported() looks up in the
    // simulator log; it must come before any call to reported().
    const VorlaneRun search = runVorlane({u"search"_s});
    QVERIFY2(search.status == 0, qPrintable(search.describe()));

    // Newest first: what each entry sent, as the boards were seen to hold it (or not).
    const auto entry = [](const vorlane::BoardConfig &before, const QStringList &settings,
                          bool verified) {
        vorlane::JournalEntry e = vorlane::JournalEntry::create(vorlane::JournalEntry::Write);
        // When prepareWrite yields no record, value_or(before) still gives the entry an after
        // record, equal to before.
        const auto sent = vorlane::prepareWrite(before, nullptr, false, settings).record;
        e.setRecords(before, sent.value_or(before));
        e.verified = verified;
        e.outcome = u"Gravação completa"_s;
        return e;
    };
    // A copy of board 0's record with only the MAC changed, so it looks like a real board that no
    // longer answers.
    vorlane::BoardConfig gone = reported(0);
    gone.setMac({0x02, 0x00, 0x0A, 0x00, 0x00, 0x99});
    vorlane::LocalJournal journal(journalPath);
    QVERIFY2(journal.open(), qPrintable(journal.errorText()));
    // Each entry is recorded as an intent and then completed with its outcome and verified flag;
    // board 2's Port=4010 write stays unverified.
    for (const vorlane::JournalEntry &e :
         {entry(reported(2), {u"Port=4010"_s}, false), entry(reported(1), {u"Port=4001"_s}, true),
          entry(reported(3), {}, true), entry(gone, {}, true)}) {
        QVERIFY(journal.recordIntent(e));
        QVERIFY(journal.complete(e.id, {e.outcome, e.verified, {}}));
    }
}

// Takes the first IMIN reply sent from board i's address; before any search has run there is none,
// and an empty record comes back.
vorlane::BoardConfig TestVorlaneAuditLab::reported(int i)
{
    for (const vorlane::test::SimLine &line :
         m_sim.linesWhere(BoardSimProcess::match(u"send"_s, u"IMIN"_s))) {
        if (line.value(u"board").toString() == BoardSimProcess::labBoardIp(i))
            return vorlane::classifyReply(BoardSimProcess::bytes(line), vorlane::Transport::Udp)
                .record;
    }
    return {};
}

// %1..%4 become the MACs of boards 0..3; when the file cannot be written the path is empty.
QString TestVorlaneAuditLab::writePlan(const QString &csv)
{
    const QString path = m_dir.filePath(u"plano.csv"_s);
    QFile file(path);
    const QByteArray bytes = csv.arg(mac(0), mac(1), mac(2), mac(3)).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestVorlaneAuditLab::verdictsAndStatus_data()
{
    QTest::addColumn<QString>("plan"); // %1..%4 the MACs of boards 0..3; empty: none
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");

    // Board 0 holds the planned 4001, board 1 reports 4002, and Gone is planned but never answers;
    // boards 2 and 3 lie outside the plan, so their journal entries decide: unverified gives
    // Desconhecido, verified gives Conforme.
    QTest::newRow("plan, then the journal outside it")
        << u"MAC;Port\n%1;4001\n%2;4001\n02:00:0A:00:00:99;\n"_s << 9
        << QStringList{mac(0) + u" Conforme"_s, mac(1) + u" Diferente"_s, Gone + u" Ausente"_s,
                       mac(2) + u" Desconhecido"_s, mac(3) + u" Conforme"_s};
    // Board 1's cell matches its hand change, boards 2 and 3 have empty Port cells, and Gone is
    // not planned, so no Ausente row appears and the status is 0.
    QTest::newRow("a plan that every board holds")
        << u"MAC;Port\n%1;4001\n%2;4002\n%3;\n%4;\n"_s << 0
        << QStringList{mac(0) + u" Conforme"_s, mac(1) + u" Conforme"_s, mac(2) + u" Conforme"_s,
                       mac(3) + u" Conforme"_s};
    // Board 0 has no journal entry, board 1's verified 4001 differs from 4002, board 2's entry is
    // unverified, board 3's matches, and the gone MAC is Ausente.
    QTest::newRow("the journal alone")
        << QString() << 9
        << QStringList{mac(0) + u" Desconhecido"_s, mac(1) + u" Diferente"_s,
                       mac(2) + u" Desconhecido"_s, mac(3) + u" Conforme"_s, Gone + u" Ausente"_s};
}

void TestVorlaneAuditLab::verdictsAndStatus()
{
    QFETCH(QString, plan);
    QFETCH(int, status);
    QFETCH(QStringList, expected);

    QStringList arguments{u"audit"_s, u"--json"_s};
    if (!plan.isEmpty())
        arguments << writePlan(plan);
    // Counts the received lines before the run, so the check at the end looks only at what this
    // audit sent.
    const qsizetype from = m_sim.linesWhere(BoardSimProcess::match(u"recv"_s)).size();
    const VorlaneRun run = runVorlane(arguments);
    QVERIFY2(run.status == status, qPrintable(run.describe()));
    const QJsonObject json = run.json();
    QCOMPARE(json.value(u"command").toString(), u"audit"_s);
    QCOMPARE(json.value(u"status").toInt(), status);
    // Boards outside the plan come in answer order, which the lab does not fix.
    QStringList got = verdicts(json);
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    // Only board 1 may be Diferente, with exactly one Port difference; every other verdict must
    // carry an empty differences array.
    for (const QJsonValue &value : json.value(u"boards").toArray()) {
        const QJsonObject board = value.toObject();
        const QJsonArray differences = board.value(u"differences").toArray();
        if (board.value(u"verdict").toString() != u"Diferente"_s) {
            QCOMPARE(differences, QJsonArray());
            continue;
        }
        QCOMPARE(board.value(u"MAC").toString(), mac(1));
        QCOMPARE(differences,
                 (QJsonArray{QJsonObject{
                     {u"field"_s, u"Port"_s}, {u"expected"_s, 4001}, {u"reported"_s, 4002}}}));
    }
    // The search is all that went out.
    const QList<vorlane::test::SimLine> received =
        m_sim.linesWhere(BoardSimProcess::match(u"recv"_s));
    // At least one request must arrive, and each one from `from` on must be a FIND.
    QVERIFY(received.size() > from);
    for (qsizetype i = from; i < received.size(); ++i)
        QCOMPARE(received[i].value(u"tag").toString(), u"FIND"_s);
}

void TestVorlaneAuditLab::textAndReport()
{
    // Plans only boards 0 and 1; board 1's Tag starts with '=', which the report must defuse.
    const QString plan = writePlan(u"MAC;Tag;Local;Port\n%1;Bomba 1;Casa;4001\n%2;=B2;;4001\n"_s);
    const QString report = m_dir.filePath(u"auditoria.csv"_s);
    const VorlaneRun run = runVorlane({u"audit"_s, plan, u"--csv"_s, report});
    // Boards 2 and 3 come from the journal, which gives the summary its one Desconhecido.
    QCOMPARE(run.status, 9);
    QVERIFY2(run.out.startsWith(mac(0) + u" (Bomba 1, Casa)  "_s + BoardSimProcess::labBoardIp(0) +
                                u"  Conforme\n"_s + mac(1) + u" (=B2)  "_s +
                                BoardSimProcess::labBoardIp(1) +
                                u"  Diferente\n    Port: 4001 → 4002\n"_s),
             qPrintable(run.out));
    QCOMPARE(run.err, u"Conformes: 2, diferentes: 1, ausentes: 0, desconhecidos: 1\n"_s);

    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The report starts with a UTF-8 byte order mark, skipped by mid(3) before the CRLF split.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The header and four boards: two planned and two outside the plan; the gone MAC is not in
    // this plan and gets no row.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], u"Tag;Local;MAC;IP;Máscara;Gateway;Versão;Resultado;Detalhe;Hora"_s);
    QVERIFY2(lines[1].startsWith(u"Bomba 1;Casa;"_s + mac(0) + u';' +
                                 BoardSimProcess::labBoardIp(0) + u";255.255.255.0;"_s),
             qPrintable(lines[1]));
    // A formula is defused for the spreadsheet.
    QVERIFY2(lines[2].startsWith(u"'=B2;;"_s + mac(1)), qPrintable(lines[2]));
    QVERIFY2(lines[2].contains(u";2.1;Diferente;Port: 4001 → 4002;"_s), qPrintable(lines[2]));
    // Rows 3 and 4 are joined because their order follows the answers.
    const QString outside = lines[3] + u'\n' + lines[4];
    QVERIFY2(outside.contains(u";;"_s + mac(2) + u';') && outside.contains(u";Desconhecido;;"_s),
             qPrintable(outside));
    QVERIFY2(outside.contains(u";;"_s + mac(3) + u';') && outside.contains(u";Conforme;;"_s),
             qPrintable(outside));

    // A report that cannot be saved: said, and at least status 2.
    const VorlaneRun unsaved =
        runVorlane({u"audit"_s, plan, u"--csv"_s, m_dir.filePath(u"nada/x.csv"_s)});
    QCOMPARE(unsaved.status, 9);
    QVERIFY2(unsaved.err.contains(u"não foi possível gravar"_s), qPrintable(unsaved.err));
}

// Without a plan the journal is what is expected; with one, the plan goes on alone.
void TestVorlaneAuditLab::withoutTheJournal()
{
    // Restored before any check, so a failed comparison cannot leave the journal off for another
    // slot.
    const QByteArray saved = qgetenv("VORLANE_JOURNAL");
    qputenv("VORLANE_JOURNAL", "off");
    // No plan and no journal leaves nothing to compare against; status 8 is expected.
    const VorlaneRun alone = runVorlane({u"audit"_s});
    const VorlaneRun planned =
        runVorlane({u"audit"_s, writePlan(u"MAC;Port\n%1;4001\n%2;4002\n%3;\n%4;\n"_s)});
    qputenv("VORLANE_JOURNAL", saved);
    QCOMPARE(alone.status, 8);
    QVERIFY2(planned.status == 0, qPrintable(planned.describe()));
    QVERIFY2(planned.err.contains(u"os Vorlanes fora do plano ficam sem o diário"_s),
             qPrintable(planned.err));
}

QTEST_GUILESS_MAIN(TestVorlaneAuditLab)
#include "tst_vorlane_audit_lab.moc"
