// vorlane plan and vorlane commission against boards fresh from the factory: boards in a
// namespace of their own behind lab0, all reporting one address. The first addresses of that
// namespace hold the boards; the commissioning runs move them to the next ones.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"
#include "config/RecordChanges.h"
#include "protocol/ReplyRecognizer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMultiHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::VorlaneRun;

namespace {

// The count initTestCase starts with --lab-boards; later slots restart the simulator through
// startBoards.
constexpr int Boards = 3;
// The address every board of initTestCase's simulator reports; the dry run expects it as each IP
// change's before value.
const QString Shared = u"192.168.0.10"_s;

// Where the runs below start every board; it answers on none of them.
const QString FactoryIp = u"10.77.99.99"_s;
// The boards' own addresses come first in the namespace, the targets after them.
constexpr int Spare = 3;

// Derived from the board's own namespace address, not the IP it reports, so a board keeps its MAC
// across startBoards restarts and writes of a new IP.
QString macOf(int i)
{
    return BoardSimProcess::defaultMac(BoardSimProcess::netBoardIp(1, i));
}

QString targetIp(int i)
{
    return BoardSimProcess::netBoardIp(1, Spare + i);
}

// Results in the JSON's board order; a board without a result key gives an empty string.
QStringList resultsOf(const QJsonObject &json)
{
    QStringList results;
    for (const QJsonValue &board : json.value(u"boards").toArray())
        results << board.toObject().value(u"result").toString();
    return results;
}

} // namespace

class TestVorlaneCommissionLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void planListsEveryBoard();
    void dryRunSendsOnlyTheSearch();
    void aBadCellRefusesTheWholePlan();
    void commissionGivesEveryBoardItsTarget();
    void aSilentBoardFailsAloneAndTheRerunWritesOnlyIt();
    void firmwareWithRebootAndVersion();
    void interruptStopsAsTheWindowsStopDoes();
    void aSecondInterruptEndsAtOnce();
    void firmwareReplacedDuringTheRun();

private:
    // Boards 0..count-1 on their own addresses, all reporting FactoryIp; extra: per-board
    // simulator options.
    bool startBoards(int count, const QHash<int, QString> &extra = {});
    // The record board i reported first, from its reply to a search.
    vorlane::BoardConfig firstReported(int i);
    // The records the boards adopted since from, by MAC.
    QMultiHash<QString, vorlane::BoardConfig> adoptedSince(qsizetype from);
    // The journal's entries, newest first (vorlane history --json).
    QJsonArray journalEntries();
    // Writes a plan into the scratch folder; returns its path.
    QString writePlan(const QByteArray &csv);
    // Writes fw.bin, three chunks of firmware (two whole, one short), beside the plan.
    bool writeFirmware();
    // A plan that gives board i targetIp(i) and fw.bin with version 2.2, for boards 0..2.
    QString firmwarePlan();
    // Whether every request the boards received since from was a search.
    bool onlySearches(qsizetype from);

    BoardSimProcess m_sim;
    QTemporaryDir m_dir;
};

void TestVorlaneCommissionLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    // Six addresses: three for the boards and three for their targets.
    QVERIFY2(BoardSimProcess::netBoardIps(1).size() >= 2 * Spare,
             "run with lab-run --board-ns 1=6");
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
    m_sim.setNetwork(1);
    // The first three slots use these boards, all reporting Shared with gateway 192.168.0.1.
    QVERIFY2(m_sim.start({u"--lab-boards"_s, QString::number(Boards), u"--defaults"_s,
                          u"ip="_s + Shared + u",gw=192.168.0.1"_s}),
             qPrintable(m_sim.errorString()));
}

// Every call overwrites plano.csv; an empty path means it could not be written.
QString TestVorlaneCommissionLab::writePlan(const QByteArray &csv)
{
    const QString path = m_dir.filePath(u"plano.csv"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(csv) != csv.size())
        return {};
    return path;
}

// 2500 bytes whose byte i is i * 7 cut to a char; firmwareWithRebootAndVersion checks this size in
// the journal.
bool TestVorlaneCommissionLab::writeFirmware()
{
    QFile firmware(m_dir.filePath(u"fw.bin"_s));
    if (!firmware.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes;
    for (int i = 0; i < 2500; ++i)
        bytes.append(static_cast<char>(i * 7));
    return firmware.write(bytes) == bytes.size();
}

// Names fw.bin without a folder, so the plan refers to the file beside it.
QString TestVorlaneCommissionLab::firmwarePlan()
{
    return writePlan(QStringLiteral("MAC;IP;Firmware;FirmwareVersion\n"
                                    "%1;%2;fw.bin;2.2\n%3;%4;fw.bin;2.2\n"
                                    "%5;%6;fw.bin;2.2\n")
                         .arg(macOf(0), targetIp(0), macOf(1), targetIp(1), macOf(2), targetIp(2))
                         .toUtf8());
}

// Stops any running simulator first. An extra option follows the board's address after a comma,
// e.g. {1, "setc-skip=3"} gives board 1's address then ",setc-skip=3".
bool TestVorlaneCommissionLab::startBoards(int count, const QHash<int, QString> &extra)
{
    m_sim.stop();
    QStringList arguments{u"--defaults"_s, u"ip="_s + FactoryIp};
    for (int i = 0; i < count; ++i)
        arguments << u"--board"_s
                  << BoardSimProcess::netBoardIp(1, i) +
                         (extra.contains(i) ? u',' + extra.value(i) : QString());
    m_sim.setNetwork(1);
    return m_sim.start(arguments);
}

// The first IMIN reply from board i's own address; an empty record comes back when the board has
// not answered a search yet.
vorlane::BoardConfig TestVorlaneCommissionLab::firstReported(int i)
{
    const QString board = BoardSimProcess::netBoardIp(1, i);
    for (const vorlane::test::SimLine &line :
         m_sim.linesWhere(BoardSimProcess::match(u"send"_s, u"IMIN"_s))) {
        if (line.value(u"board").toString() == board)
            return vorlane::classifyReply(BoardSimProcess::bytes(line), vorlane::Transport::Udp)
                .record;
    }
    return {};
}

// Lines whose bytes do not parse as a record are skipped; a MAC adopted twice appears twice, which
// the count checks detect.
QMultiHash<QString, vorlane::BoardConfig> TestVorlaneCommissionLab::adoptedSince(qsizetype from)
{
    QMultiHash<QString, vorlane::BoardConfig> adopted;
    const QList<vorlane::test::SimLine> all = m_sim.lines();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].value(u"event").toString() != u"adopt"_s)
            continue;
        if (const auto record = vorlane::BoardConfig::fromBytes(BoardSimProcess::bytes(all[i])))
            adopted.insert(record->macText(), *record);
    }
    return adopted;
}

// Here `from` counts received lines only, not all log lines as in adoptedSince, so callers take it
// from linesWhere(recv).size(); a `from` past the end leaves nothing to check and gives true.
bool TestVorlaneCommissionLab::onlySearches(qsizetype from)
{
    const QList<vorlane::test::SimLine> received =
        m_sim.linesWhere(BoardSimProcess::match(u"recv"_s));
    return std::all_of(received.begin() + std::min(from, received.size()), received.end(),
                       [](const vorlane::test::SimLine &line) {
                           return line.value(u"tag").toString() == u"FIND"_s;
                       });
}

void TestVorlaneCommissionLab::planListsEveryBoard()
{
    // Every board once; the shared IP names none of them, --ip-from numbers them in order.
    const QString path = m_dir.filePath(u"novo.csv"_s);
    const VorlaneRun run =
        runVorlane({u"plan"_s, path, u"--ip-from"_s, u"192.168.0.20"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The plan file starts with a UTF-8 byte order mark and uses CRLF line ends.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(),
             u"MAC;Tag;Local;IP;Subnet;GW;Speed;DataBits;Parity;StopBits;Flow"_s);
    QCOMPARE(lines.size(), Boards);
    QStringList macs;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(u';');
        macs << cells.value(0);
        QCOMPARE(cells.mid(1), (QStringList{{},
                                            {},
                                            u"192.168.0.2%1"_s.arg(i),
                                            u"255.255.255.0"_s,
                                            u"192.168.0.1"_s,
                                            u"9600"_s,
                                            u"8"_s,
                                            u"Nenhum"_s,
                                            u"1"_s,
                                            u"Nenhum"_s}));
    }
    // IP cells are checked by row index, the MACs only as a set, because row order follows the
    // answers.
    macs.sort();
    QCOMPARE(macs, (QStringList{macOf(0), macOf(1), macOf(2)}));

    // Without --ip-from the shared address stays empty, on standard output.
    const VorlaneRun plain = runVorlane({u"plan"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(plain.status == 0, qPrintable(plain.describe()));
    QVERIFY2(plain.out.contains(u";;;;255.255.255.0;"_s), qPrintable(plain.out));
    QVERIFY(!plain.out.contains(Shared));
}

void TestVorlaneCommissionLab::dryRunSendsOnlyTheSearch()
{
    // Boards 0 and 1 planned (1 without an IP: numbered), board 2 not; a fourth MAC missing.
    const QString plan = writePlan(QStringLiteral("MAC,Tag,IP,Port\n%1,Bomba 1,192.168.0.30,\n"
                                                  "%2,Bomba 2,,4002\n02:00:0A:00:00:99,Nenhum,,\n")
                                       .arg(macOf(0), macOf(1))
                                       .toUtf8());
    QVERIFY(!plan.isEmpty());
    // Taken before the run, so onlySearches looks only at this run's requests.
    const qsizetype from = m_sim.linesWhere(BoardSimProcess::match(u"recv"_s)).size();
    const VorlaneRun run = runVorlane({u"commission"_s, plan, u"--dry-run"_s, u"--ip-from"_s,
                                       u"192.168.0.30"_s, u"--json"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    const QJsonObject json = run.json();
    // The fourth MAC never answered, and board 2 answered without being planned.
    QCOMPARE(json.value(u"missing").toVariant().toStringList(),
             QStringList{u"02:00:0A:00:00:99"_s});
    QCOMPARE(json.value(u"unplanned").toVariant().toStringList(), QStringList{macOf(2)});
    const QJsonArray boards = json.value(u"boards").toArray();
    // Only the planned boards that answered are listed.
    QCOMPARE(boards.size(), 2);
    const QJsonArray firstChanges{
        QJsonObject{{u"field"_s, u"IP"_s}, {u"before"_s, Shared}, {u"after"_s, u"192.168.0.30"_s}}};
    QCOMPARE(boards[0].toObject().value(u"changes").toArray(), firstChanges);
    QCOMPARE(boards[0].toObject().value(u"Tag").toString(), u"Bomba 1"_s);
    const QJsonArray secondChanges{
        QJsonObject{{u"field"_s, u"IP"_s}, {u"before"_s, Shared}, {u"after"_s, u"192.168.0.31"_s}},
        QJsonObject{{u"field"_s, u"Port"_s}, {u"before"_s, 4001}, {u"after"_s, 4002}}};
    QCOMPARE(boards[1].toObject().value(u"changes").toArray(), secondChanges);
    // A dry run lists its changes but runs no steps.
    QCOMPARE(boards[1].toObject().value(u"steps").toArray(), QJsonArray());

    // The text form: each change, the missing board and the warnings.
    const VorlaneRun text = runVorlane({u"commission"_s, plan, u"--dry-run"_s, u"--ip-from"_s,
                                        u"192.168.0.30"_s, u"--wait"_s, u"1500"_s});
    QVERIFY2(text.status == 0, qPrintable(text.describe()));
    for (const QString &expected :
         {macOf(1) + u" (Bomba 2)\n  IP: 192.168.0.10 → 192.168.0.31\n  Port: 4001 → 4002\n"_s,
          u"02:00:0A:00:00:99: Não encontrado\n"_s,
          u"  02:00:0A:00:00:99 (linha 4): não respondeu à procura.\n"_s,
          u"  "_s + macOf(2) + u": respondeu, mas não está no plano.\n"_s})
        QVERIFY2(text.out.contains(expected), qPrintable(text.out));
    QVERIFY(onlySearches(from));
}

void TestVorlaneCommissionLab::aBadCellRefusesTheWholePlan()
{
    const QString plan = writePlan(QStringLiteral("MAC;IP;Speed\n%1;192.168.0.40;9600\n"
                                                  "%2;192.168.0.41;9601\n%3;192.168.0.42;\n")
                                       .arg(macOf(0), macOf(1), macOf(2))
                                       .toUtf8());
    const qsizetype from = m_sim.linesWhere(BoardSimProcess::match(u"recv"_s)).size();
    const VorlaneRun run = runVorlane({u"commission"_s, plan, u"--wait"_s, u"1500"_s});
    // The whole plan is refused, so board 0's valid row is not written either; only searches go
    // out.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(QDir(m_dir.path()).filePath(u"plano.csv:3:Speed: "_s)),
             qPrintable(run.describe()));
    QVERIFY(onlySearches(from));
    // Ends initTestCase's simulator; every later slot starts its own through startBoards.
    QVERIFY(m_sim.stop());
}

void TestVorlaneCommissionLab::commissionGivesEveryBoardItsTarget()
{
    QVERIFY2(startBoards(3), qPrintable(m_sim.errorString()));
    // A journal file of its own, so journalEntries sees only this run's writes.
    qputenv("VORLANE_JOURNAL", m_dir.filePath(u"targets.sqlite"_s).toLocal8Bit());
    // No IP cells: --ip-from numbers the rows in plan order.
    const QString plan = writePlan(QStringLiteral("MAC;Tag;Local;Port\n%1;Bomba 1;Casa de máquinas;"
                                                  "4101\n%2;Bomba 2;;4102\n%3;;;\n")
                                       .arg(macOf(0), macOf(1), macOf(2))
                                       .toUtf8());
    const QString report = m_dir.filePath(u"relatorio.csv"_s);
    // The test expects the numbering to reach targetIp(1) and targetIp(2) after targetIp(0), which
    // requires the targets to be consecutive in the namespace.
    const VorlaneRun run =
        runVorlane({u"commission"_s, plan, u"--ip-from"_s, targetIp(0), u"--json"_s, u"--report"_s,
                    report, u"--wait"_s, u"1500"_s, u"--reboot-wait"_s, u"5"_s},
                   60000);
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    const QJsonObject json = run.json();
    QCOMPARE(resultsOf(json), QStringList(3, u"Concluído"_s));
    const QJsonArray boards = json.value(u"boards").toArray();
    // Each board's steps: the write and then its verification, both Concluído.
    const QJsonArray steps{
        QJsonObject{{u"step"_s, u"write"_s}, {u"status"_s, 0}, {u"result"_s, u"Concluído"_s}},
        QJsonObject{{u"step"_s, u"verify"_s}, {u"status"_s, 0}, {u"result"_s, u"Concluído"_s}}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject board = boards[i].toObject();
        QCOMPARE(board.value(u"MAC").toString(), macOf(i));
        QCOMPARE(board.value(u"IP").toString(), targetIp(i));
        QCOMPARE(board.value(u"steps").toArray(), steps);
    }

    // Each board adopted one record: the one it reported, with just the plan's changes.
    const QMultiHash<QString, vorlane::BoardConfig> adopted = adoptedSince(0);
    for (int i = 0; i < 3; ++i) {
        const vorlane::BoardConfig before = firstReported(i);
        QCOMPARE(adopted.count(macOf(i)), 1);
        // Board 2's row has no Port cell, so only its IP changes; boards 0 and 1 go from 4001 to
        // 4101 + i, i.e. 4101 and 4102.
        QList<vorlane::FieldChange> expected{{u"IP"_s, FactoryIp, targetIp(i), false}};
        if (i < 2)
            expected << vorlane::FieldChange{u"Port"_s, 4001, 4101 + i, false};
        QCOMPARE(vorlane::recordChanges(before, adopted.value(macOf(i))), expected);
    }

    // The report: one line per board in plan order, with the board's new address.
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // mid(3) skips the byte order mark without checking it here.
    QStringList lines =
        QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(),
             u"Tag;Local;MAC;IP;Máscara;Gateway;Versão;Resultado;Detalhe;Hora"_s);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(
        lines[0].startsWith(u"Bomba 1;Casa de máquinas;"_s + macOf(0) + u';' + targetIp(0) + u';'),
        qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(u";Concluído;Gravados: IP, Port;"_s), qPrintable(lines[0]));

    // The journal holds each board's write, finished and verified, with its plant names.
    const QJsonArray entries = journalEntries();
    QCOMPARE(entries.size(), 3);
    const QStringList macs{macOf(0), macOf(1), macOf(2)};
    const QStringList tags{u"Bomba 1"_s, u"Bomba 2"_s, QString()};
    QSet<QString> seen;
    // Entries are matched to boards by MAC, not by order; `seen` proves all three boards appear.
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const qsizetype i = macs.indexOf(entry.value(u"MAC").toString());
        QVERIFY(i >= 0);
        seen.insert(macs[i]);
        QCOMPARE(entry.value(u"operation").toString(), u"write"_s);
        QCOMPARE(entry.value(u"outcome").toString(), u"Concluído"_s);
        QVERIFY(entry.value(u"finished").toBool() && entry.value(u"verified").toBool());
        QCOMPARE(entry.value(u"Tag").toString(), tags[i]);
    }
    QCOMPARE(seen.size(), 3);
}

// A failed history run is only warned about; its output is still read, and callers' size checks
// catch the result.
QJsonArray TestVorlaneCommissionLab::journalEntries()
{
    const VorlaneRun history = runVorlane({u"history"_s, u"--json"_s});
    if (history.status != 0)
        qWarning("%s", qPrintable(history.describe()));
    return history.json().value(u"entries").toArray();
}

void TestVorlaneCommissionLab::aSilentBoardFailsAloneAndTheRerunWritesOnlyIt()
{
    // Board 1 drops its first three SETTs: all the run sends it.
    QVERIFY2(startBoards(3, {{1, u"setc-skip=3"_s}}), qPrintable(m_sim.errorString()));
    const QString plan =
        writePlan(QStringLiteral("MAC,IP\n%1,%2\n%3,%4\n%5,%6\n")
                      .arg(macOf(0), targetIp(0), macOf(1), targetIp(1), macOf(2), targetIp(2))
                      .toUtf8());
    const QStringList arguments{u"commission"_s,    plan,  u"--wait"_s, u"1500"_s,
                                u"--reboot-wait"_s, u"5"_s};
    const VorlaneRun first = runVorlane(arguments, 60000);
    QCOMPARE(first.status, 5);
    // leftJustified(15) pads the factory address to 15 characters, the width of the address
    // column; board 1 never adopted its target, so it is still listed with FactoryIp.
    QVERIFY2(first.out.contains(macOf(1) + u"  "_s + FactoryIp.leftJustified(15) +
                                u"  Sem confirmação\n"_s),
             qPrintable(first.describe()));
    QVERIFY2(first.out.contains(u"Concluídos: 2, sem alterações: 0, com falha: 1, não "
                                u"encontrados: 0\n"_s),
             qPrintable(first.describe()));

    // An index into all log lines, as adoptedSince and mid(from) below expect.
    const qsizetype from = m_sim.lines().size();
    const VorlaneRun again = runVorlane(arguments + QStringList{u"--json"_s}, 60000);
    QVERIFY2(again.status == 0, qPrintable(again.describe()));
    // Boards 0 and 2 already hold their targets; only board 1, whose fourth SETT now gets through,
    // is written.
    QCOMPARE(resultsOf(again.json()),
             (QStringList{u"Sem alterações"_s, u"Concluído"_s, u"Sem alterações"_s}));
    // One SETT went out, heard by every board, and only board 1 took a record.
    QList<QByteArray> setts;
    for (const vorlane::test::SimLine &line : m_sim.lines().mid(from)) {
        if (BoardSimProcess::match(u"recv"_s, u"SETT"_s)(line))
            setts << BoardSimProcess::bytes(line);
    }
    // Three received SETTs with identical bytes: one datagram heard by each of the three boards.
    QCOMPARE(setts.size(), 3);
    QCOMPARE(QSet<QByteArray>(setts.begin(), setts.end()).size(), 1);
    const QMultiHash<QString, vorlane::BoardConfig> adopted = adoptedSince(from);
    QCOMPARE(adopted.keys(), QStringList{macOf(1)});
}

void TestVorlaneCommissionLab::firmwareWithRebootAndVersion()
{
    // Board 0 comes back with the version asked for, board 1 with another, board 2 never.
    QVERIFY2(startBoards(3, {{0, u"reboot=1,reboot-version=2.2"_s},
                             {1, u"reboot=0.5,reboot-version=2.3"_s},
                             {2, u"reboot=60"_s}}),
             qPrintable(m_sim.errorString()));
    QVERIFY(writeFirmware());
    const QString plan = firmwarePlan();
    qputenv("VORLANE_JOURNAL", m_dir.filePath(u"firmware.sqlite"_s).toLocal8Bit());
    const VorlaneRun run = runVorlane(
        {u"commission"_s, plan, u"--json"_s, u"--wait"_s, u"1500"_s, u"--reboot-wait"_s, u"3"_s},
        60000);
    QCOMPARE(run.status, 6);
    const QJsonObject json = run.json();
    QCOMPARE(resultsOf(json),
             (QStringList{u"Concluído"_s, u"Versão 2.3 após o firmware, esperada 2.2"_s,
                          u"Não voltou em 3 s após o firmware"_s}));
    const QJsonObject done = json.value(u"boards").toArray().at(0).toObject();
    QCOMPARE(done.value(u"versionAfter").toString(), u"2.2"_s);
    // Board 0, the only one finished, has four steps.
    QCOMPARE(done.value(u"steps").toArray().size(), 4);
    // The stream went to each board's new address, whole.
    QSet<QString> where;
    // fw-complete is logged under each target address, so every stream came after that board's IP
    // write.
    for (const vorlane::test::SimLine &line :
         m_sim.linesWhere(BoardSimProcess::match(u"fw-complete"_s)))
        where.insert(line.value(u"board").toString());
    QCOMPARE(where, QSet<QString>({targetIp(0), targetIp(1), targetIp(2)}));

    // Each upload's entry carries the board's result and the file.
    QHash<QString, QString> uploads;
    // Only the firmware entries are counted; each must record the 2500-byte size of fw.bin.
    for (const QJsonValue &value : journalEntries()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(u"operation").toString() != u"firmware"_s)
            continue;
        uploads.insert(entry.value(u"MAC").toString(), entry.value(u"outcome").toString());
        QCOMPARE(entry.value(u"firmware").toObject().value(u"size").toInteger(), 2500);
    }
    QCOMPARE(uploads,
             (QHash<QString, QString>{{macOf(0), u"Concluído"_s},
                                      {macOf(1), u"Versão 2.3 após o firmware, esperada 2.2"_s},
                                      {macOf(2), u"Não voltou em 3 s após o firmware"_s}}));
    QVERIFY(m_sim.stop());
}

void TestVorlaneCommissionLab::interruptStopsAsTheWindowsStopDoes()
{
    // Board 0 streams at once and then reboots for a second; boards 1 and 2 lose their first
    // two SETTs, so at the interrupt their writes still wait for a confirmation.
    QVERIFY2(startBoards(3, {{0, u"reboot=1,reboot-version=2.2"_s},
                             {1, u"setc-skip=2"_s},
                             {2, u"setc-skip=2"_s}}),
             qPrintable(m_sim.errorString()));
    QVERIFY(writeFirmware());
    const QString plan = firmwarePlan();
    const QString report = m_dir.filePath(u"interrompido.csv"_s);
    qputenv("VORLANE_JOURNAL", m_dir.filePath(u"interrupt.sqlite"_s).toLocal8Bit());
    // Started directly instead of through runVorlane, because the test must signal it while it
    // runs.
    QProcess vorlane;
    vorlane.start(qEnvironmentVariable("VORLANE_CLI"),
                  {u"commission"_s, plan, u"--report"_s, report, u"--wait"_s, u"1500"_s,
                   u"--reboot-wait"_s, u"5"_s});
    // Waits until board 0, at its target address, accepts the stream, then sends the first
    // interrupt.
    QVERIFY(m_sim.waitForLog(BoardSimProcess::match(u"fw-accept"_s, {}, targetIp(0)), 15000));
    QVERIFY(::kill(static_cast<pid_t>(vorlane.processId()), SIGINT) == 0);
    QVERIFY(vorlane.waitForFinished(30000));
    const QString out = QString::fromUtf8(vorlane.readAllStandardOutput());
    const QString err = QString::fromUtf8(vorlane.readAllStandardError());
    const QString shown = u"status %1\n%2%3"_s.arg(vorlane.exitCode()).arg(out, err);
    // After one interrupt the run finishes what is under way and exits normally.
    QCOMPARE(vorlane.exitStatus(), QProcess::NormalExit);
    QVERIFY2(vorlane.exitCode() == 5, qPrintable(shown));
    QVERIFY2(err.contains(u"vorlane commission: Interrompendo: aguardando o que está em "
                          "andamento terminar (Ctrl-C de novo encerra já).\n"_s),
             qPrintable(shown));
    // The stream and the reboot wait finished; the confirmations too, and nothing began.
    QVERIFY2(out.endsWith(u"Concluídos: 1, sem alterações: 0, com falha: 0, não encontrados: 0, "
                          "parados: 2\n"_s),
             qPrintable(shown));
    QStringList streamed;
    for (const vorlane::test::SimLine &line :
         m_sim.linesWhere(BoardSimProcess::match(u"fw-accept"_s)))
        streamed << line.value(u"board").toString();
    QCOMPARE(streamed, QStringList{targetIp(0)});
    // All three writes were confirmed: boards 1 and 2 adopt the third SETT, after the interrupt.
    QCOMPARE(adoptedSince(0).size(), 3);

    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The header plus three rows; split field 7 is Resultado (Tag, Local, MAC, IP, Máscara,
    // Gateway, Versão, Resultado).
    QCOMPARE(lines.size(), 4);
    const QStringList results{u"Concluído"_s, u"Parado"_s, u"Parado"_s};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(lines[i + 1].split(u';').value(7), results[i]);

    // Every entry finished: the three writes and board 0's upload; the uploads that never
    // went out left none.
    const QJsonArray entries = journalEntries();
    // The three writes and board 0's upload; boards 1 and 2 got no upload entry.
    QCOMPARE(entries.size(), 4);
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        QVERIFY2(entry.value(u"finished").toBool(), qPrintable(entry.value(u"MAC").toString()));
        if (entry.value(u"operation").toString() == u"firmware"_s)
            QCOMPARE(entry.value(u"MAC").toString(), macOf(0));
    }
}

void TestVorlaneCommissionLab::aSecondInterruptEndsAtOnce()
{
    // Every board loses its first two SETTs: after the first interrupt the run would wait
    // for their confirmations; the second ends it before any.
    QVERIFY2(startBoards(2, {{0, u"setc-skip=2"_s}, {1, u"setc-skip=2"_s}}),
             qPrintable(m_sim.errorString()));
    const QString plan = writePlan(QStringLiteral("MAC;IP\n%1;%2\n%3;%4\n")
                                       .arg(macOf(0), targetIp(0), macOf(1), targetIp(1))
                                       .toUtf8());
    QProcess vorlane;
    // Makes waitForReadyRead below wait for standard error, where the interrupt message appears.
    vorlane.setReadChannel(QProcess::StandardError);
    vorlane.start(qEnvironmentVariable("VORLANE_CLI"),
                  {u"commission"_s, plan, u"--wait"_s, u"1500"_s, u"--reboot-wait"_s, u"5"_s});
    QVERIFY(m_sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"SETT"_s), 15000));
    QVERIFY(::kill(static_cast<pid_t>(vorlane.processId()), SIGINT) == 0);
    QByteArray err;
    // Reads until the message arrives, or until 5 s pass without data.
    while (!err.contains("Interrompendo") && vorlane.waitForReadyRead(5000))
        err += vorlane.readAllStandardError();
    QVERIFY2(err.contains("Interrompendo"), err.constData());
    QVERIFY(::kill(static_cast<pid_t>(vorlane.processId()), SIGINT) == 0);
    QVERIFY(vorlane.waitForFinished(5000));
    // The second interrupt ends the process by the signal instead of a normal exit, which QProcess
    // reports as CrashExit.
    QCOMPARE(vorlane.exitStatus(), QProcess::CrashExit);
    // The run ended before either board adopted a record.
    QCOMPARE(m_sim.linesWhere(BoardSimProcess::match(u"adopt"_s)).size(), 0);
    QVERIFY(m_sim.stop());
}

void TestVorlaneCommissionLab::firmwareReplacedDuringTheRun()
{
    // Board 1 loses its first two SETTs: its stream starts well after board 0's.
    QVERIFY2(startBoards(2, {{0, u"reboot=0,reboot-version=2.2"_s},
                             {1, u"setc-skip=2,reboot=0,reboot-version=2.2"_s}}),
             qPrintable(m_sim.errorString()));
    const QString path = m_dir.filePath(u"replaced.bin"_s);
    const auto writeFile = [](const QString &name, const QByteArray &bytes) {
        QFile file(name);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    };
    // 3000 bytes of 0x33; both boards must receive this content, even after the file is replaced.
    const QByteArray original(3000, '\x33');
    QVERIFY(writeFile(path, original));
    const QString plan =
        writePlan(QStringLiteral("MAC;IP;Firmware;FirmwareVersion\n"
                                 "%1;%2;replaced.bin;2.2\n%3;%4;replaced.bin;2.2\n")
                      .arg(macOf(0), targetIp(0), macOf(1), targetIp(1))
                      .toUtf8());
    qputenv("VORLANE_JOURNAL", m_dir.filePath(u"replaced.sqlite"_s).toLocal8Bit());
    QProcess vorlane;
    vorlane.start(
        qEnvironmentVariable("VORLANE_CLI"),
        {u"commission"_s, plan, u"--json"_s, u"--wait"_s, u"1500"_s, u"--reboot-wait"_s, u"5"_s});
    // Once board 0 takes its first chunk, a new file takes the old one's name.
    QVERIFY(m_sim.waitForLog(
        [](const vorlane::test::SimLine &line) {
            return line.value(u"event").toString() == u"fw-data"_s &&
                   line.value(u"board").toString() == targetIp(0) &&
                   line.value(u"total").toInteger() > 4;
        },
        20000));
    const QString next = m_dir.filePath(u"replaced.new"_s);
    // The new content is written under another name and renamed onto the old path, so the path
    // never holds a half-written file.
    QVERIFY(writeFile(next, QByteArray(2000, '\x44')));
    // Removed first because QFile::rename does not overwrite an existing file.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(next, path));
    QVERIFY(vorlane.waitForFinished(60000));
    const QJsonObject json = QJsonDocument::fromJson(vorlane.readAllStandardOutput()).object();
    QCOMPARE(resultsOf(json), QStringList(2, u"Concluído"_s));

    // Board 1's stream starts after the swap, yet both boards must report the original's SHA-256.
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(original, QCryptographicHash::Sha256).toHex());
    QSet<QString> received;
    for (const vorlane::test::SimLine &line :
         m_sim.linesWhere(BoardSimProcess::match(u"fw-complete"_s)))
        received.insert(line.value(u"board").toString() + u' ' + line.value(u"sha256").toString());
    QCOMPARE(received, QSet<QString>({targetIp(0) + u' ' + sha, targetIp(1) + u' ' + sha}));
    int uploads = 0;
    for (const QJsonValue &value : journalEntries()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(u"operation").toString() != u"firmware"_s)
            continue;
        ++uploads;
        QCOMPARE(entry.value(u"firmware").toObject().value(u"sha256").toString(), sha);
        QCOMPARE(entry.value(u"firmware").toObject().value(u"size").toInteger(), original.size());
    }
    // One upload entry per board, each with the original's hash and size.
    QCOMPARE(uploads, 2);
    QVERIFY(m_sim.stop());
}

QTEST_MAIN(TestVorlaneCommissionLab)
#include "tst_vorlane_commission_lab.moc"
