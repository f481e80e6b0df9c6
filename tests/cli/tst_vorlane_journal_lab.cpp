// The journal of changes through the vorlane binary against simulated boards in the lab:
// write, firmware and restore each leave their entry; a restore brings the board's record
// back; history reads while another program holds port 5001; an entry of a process killed
// between request and reply stays unfinished; a journal that cannot be used is told while
// the write still happens.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "VorlaneProcess.h"
#include "config/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace vorlane;
using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::VorlaneRun;
using F = BoardConfig::Field;

namespace {

// Runs the vorlane binary against simulated boards, with each test function pointing
// VORLANE_JOURNAL at its own journal file. It reads that journal back through vorlane history and
// checks the entries write, firmware and restore leave and what restore does with them. recordOf
// exports a board's full record, passwords included, for byte comparisons. history returns the
// entries newest first, and ScopedEnv overrides an environment variable for one case and puts it
// back. init runs before each case, so cases never share a journal.
constexpr auto lab = &BoardSimProcess::labBoardIp;
constexpr auto mac = &BoardSimProcess::labBoardMac;
constexpr auto boards = &BoardSimProcess::labBoardArguments;

// The board's whole record as it reports it now, passwords included.
std::optional<BoardConfig> recordOf(const QString &board, const QString &folder)
{
    const QString path = folder + u"/now.json"_s;
    // Removed first, so a failed export cannot be read as the current record.
    QFile::remove(path);
    // --with-secrets puts the passwords in the file, which the comparisons after a restore need.
    const VorlaneRun run = runVorlane({u"export"_s, board, path, u"--with-secrets"_s});
    if (run.status != 0) {
        qWarning("%s", qPrintable(run.describe()));
        return std::nullopt;
    }
    const ConfigFileReading reading = ConfigFile::load(path);
    // nullopt when the file cannot be read as a configuration; otherwise only its record part.
    return reading.contents ? std::optional<BoardConfig>(reading.contents->record) : std::nullopt;
}

QJsonArray history(const QStringList &extra = {})
{
    const VorlaneRun run = runVorlane(QStringList{u"history"_s, u"--json"_s} + extra);
    // A failed run is only warned about; the caller then fails on the entry count.
    if (run.status != 0)
        qWarning("%s", qPrintable(run.describe()));
    return run.json().value(u"entries"_s).toArray();
}

// Sets or clears an environment variable for the runs of vorlane that follow.
class ScopedEnv
{
public:
    // Remembers whether the variable was set, and its value, before overwriting it.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_saved(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // Puts the old value back or unsets the variable, so an empty value and no value stay
    // distinct.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    // Not copied, so the name must outlive the object, as the literals passed here do.
    const char *m_name;
    QByteArray m_saved;
    bool m_had;
};

} // namespace

class TestVorlaneJournalLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void writeFirmwareRestore();
    void historyWhilePortIsHeld();
    void killedBetweenRequestAndReply();
    void unusableJournal_data();
    void unusableJournal();
    void turnedOff();
    void restoreRefusals();
    void unconfirmedWriteIsNotUndone();
    void restoreOfATurnedOffPassword();

private:
    QTemporaryDir m_dir;
};

void TestVorlaneJournalLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    // killedBetweenRequestAndReply starts this binary itself.
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
    // Each test case gets a journal of its own.
    QVERIFY(qEnvironmentVariableIsSet("XDG_DATA_HOME"));
}

void TestVorlaneJournalLab::init()
{
    // A folder named after the running function, e.g. writeFirmwareRestore/journal.sqlite;
    // writeFirmwareRestore scans that folder for passwords.
    const QString journal =
        m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u"/journal.sqlite"_s);
    // Holds for every vorlane run in the coming case unless a ScopedEnv overrides it.
    qputenv("VORLANE_JOURNAL", QFile::encodeName(journal));
}

void TestVorlaneJournalLab::writeFirmwareRestore()
{
    BoardSimProcess sim;
    // Board 0 with known values and passwords velha and pp; board 1 keeps defaults and must end
    // with no entries.
    QVERIFY2(sim.start(boards({u"0:port=5005,speed=115200,parity=even,domain=antes.example,"
                               "dns=1,tcp-pass-enable=1,tcp-pass=velha,pppoe-pass=pp"_s,
                               u"1"_s})),
             qPrintable(sim.errorString()));
    // The full record before any change, for the byte comparison after the restore.
    const auto before = recordOf(mac(0), m_dir.path());
    QVERIFY(before);

    const QString firmware = m_dir.filePath(u"fw.bin"_s);
    {
        QFile file(firmware);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'f'));
    }
    const VorlaneRun upload = runVorlane({u"firmware"_s, firmware, mac(0)}, 60000);
    QVERIFY2(upload.status == 0, qPrintable(upload.describe()));
    QJsonArray entries = history({mac(0)});
    QCOMPARE(entries.size(), 1);
    QJsonObject entry = entries.at(0).toObject();
    QCOMPARE(entry.value(u"operation"_s).toString(), u"firmware"_s);
    QCOMPARE(entry.value(u"outcome"_s).toString(), u"Carregamento de firmware completo"_s);
    const QJsonObject sent = entry.value(u"firmware"_s).toObject();
    QCOMPARE(sent.value(u"name"_s).toString(), u"fw.bin"_s);
    QCOMPARE(sent.value(u"size"_s).toInt(), 3000);
    QCOMPARE(
        sent.value(u"sha256"_s).toString(),
        QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(3000, 'f'), QCryptographicHash::Sha256).toHex()));

    // Four fields set as options and TCPPass read from standard input as nova, so the password is
    // not in the arguments.
    const VorlaneRun write =
        runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2345"_s, u"--set"_s, u"Speed=9600"_s,
                    u"--set"_s, u"IP=10.77.0.50"_s, u"--set"_s, u"ServerDomain=depois.example"_s,
                    u"--secret"_s, u"TCPPass"_s},
                   20000, "nova\n");
    QVERIFY2(write.status == 0, qPrintable(write.describe()));
    // No warning is printed, so the journal took the entry.
    QVERIFY2(!write.err.contains(u"aviso"_s), qPrintable(write.err));
    entries = history({mac(0)});
    QCOMPARE(entries.size(), 2);
    entry = entries.at(0).toObject();
    QCOMPARE(entry.value(u"operation"_s).toString(), u"write"_s);
    QCOMPARE(entry.value(u"MAC"_s).toString(), mac(0));
    QCOMPARE(entry.value(u"outcome"_s).toString(), u"Gravação completa"_s);
    QVERIFY(entry.value(u"finished"_s).toBool());
    QStringList fields;
    for (const QJsonValue &change : entry.value(u"changes"_s).toArray())
        fields << change.toObject().value(u"field"_s).toString();
    // The journal orders changes by field, not by option: IP was set third but comes first, which
    // puts Port at index 1.
    QCOMPARE(fields,
             (QStringList{u"IP"_s, u"Port"_s, u"Speed"_s, u"ServerDomain"_s, u"TCPPass"_s}));
    const QJsonObject port = entry.value(u"changes"_s).toArray().at(1).toObject();
    QCOMPARE(port.value(u"before"_s).toInt(), 5005);
    QCOMPARE(port.value(u"after"_s).toInt(), 2345);
    // No password ever reaches the journal's files.
    for (const QString &name :
         QDir(m_dir.filePath(u"writeFirmwareRestore"_s)).entryList(QDir::Files)) {
        QFile file(m_dir.filePath(u"writeFirmwareRestore/"_s + name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // pp is searched with its quotes so other text holding those two letters does not match.
        QVERIFY2(!bytes.contains("velha") && !bytes.contains("nova") && !bytes.contains("\"pp\""),
                 qPrintable(name));
    }

    // The default entry is the latest that changed the board: the write.
    const VorlaneRun restore = runVorlane({u"restore"_s, mac(0), u"--json"_s});
    QVERIFY2(restore.status == 0, qPrintable(restore.describe()));
    // The restore read the record back and found it as written.
    QVERIFY(restore.json().value(u"verified"_s).toBool());
    const auto after = recordOf(mac(0), m_dir.path());
    QVERIFY(after);
    // Every byte as before, but the passwords (the board keeps its current ones) and Connect.
    for (int i = 0; i < BoardConfig::Size; ++i) {
        // Password bytes and Connect are skipped; every other byte must equal the record from
        // before the write.
        const bool secret = (i >= F::PPPoEPass && i < F::PPPoEPass + BoardConfig::PPPoEPassWidth) ||
                            (i >= F::TCPPass && i < F::TCPPass + BoardConfig::TCPPassWidth);
        if (secret || i == F::Connect)
            continue;
        QVERIFY2(after->byte(i) == before->byte(i), qPrintable(u"byte %1"_s.arg(i)));
    }
    // The write's password, nova, is still on the board.
    QCOMPARE(after->textBytes(F::TCPPass, BoardConfig::TCPPassWidth), QByteArray("nova"));
    entries = history({mac(0)});
    // Firmware, write and restore: three entries, newest first.
    QCOMPARE(entries.size(), 3);
    entry = entries.at(0).toObject();
    QCOMPARE(entry.value(u"operation"_s).toString(), u"restore"_s);
    QVERIFY(entry.value(u"verified"_s).toBool());
    QVERIFY(entry.value(u"finished"_s).toBool());
    // The other board has no entry.
    QCOMPARE(history({mac(1)}).size(), 0);
}

void TestVorlaneJournalLab::historyWhilePortIsHeld()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));
    // One entry to read back, taking Port from 4001 to 2001.
    const VorlaneRun write = runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2001"_s});
    QVERIFY2(write.status == 0, qPrintable(write.describe()));
    QUdpSocket holder;
    // Holds UDP port 5001 exclusively, so search fails with status 7.
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 5001, QAbstractSocket::DontShareAddress));
    QCOMPARE(runVorlane({u"search"_s}).status, 7);
    // history reads only the journal, so it still works while the port is held.
    const VorlaneRun run = runVorlane({u"history"_s, mac(0), u"--json"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QCOMPARE(run.json().value(u"entries"_s).toArray().size(), 1);
    const VorlaneRun text = runVorlane({u"history"_s});
    QVERIFY2(text.status == 0 && text.out.contains(u"    Port: 4001 → 2001\n"_s),
             qPrintable(text.describe()));
    const VorlaneRun csv = runVorlane({u"history"_s, u"--csv"_s});
    // A byte-order mark, which the reading may have dropped, then the header.
    QVERIFY2(csv.out.contains(QRegularExpression(u"^\uFEFF?Hora;Operação;MAC;"_s)),
             qPrintable(csv.describe()));
    // CSV lines end in CRLF.
    QVERIFY(csv.out.contains(u"\r\n"_s));
}

void TestVorlaneJournalLab::killedBetweenRequestAndReply()
{
    BoardSimProcess sim;
    // The board takes neither the first SETT nor answers it: the write waits for SETC.
    QVERIFY2(sim.start(boards({u"0:setc-skip=1"_s})), qPrintable(sim.errorString()));
    // Started directly rather than through runVorlane, so it can be killed mid-write.
    QProcess vorlane;
    vorlane.start(qEnvironmentVariable("VORLANE_CLI"),
                  {u"write"_s, mac(0), u"--set"_s, u"Port=2001"_s});
    QVERIFY(vorlane.waitForStarted());
    // Once the board has the SETT, the process is between request and reply.
    QVERIFY(sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"SETT"_s), 10000));
    vorlane.kill();
    QVERIFY(vorlane.waitForFinished());
    const QJsonArray entries = history();
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.at(0).toObject();
    // toBool(true) makes a missing finished field fail too: the entry must say false outright.
    QCOMPARE(entry.value(u"finished"_s).toBool(true), false);
    // No outcome was recorded, yet the intended change was.
    QVERIFY(entry.value(u"outcome"_s).isNull());
    QCOMPARE(entry.value(u"changes"_s).toArray().size(), 1);
    const VorlaneRun text = runVorlane({u"history"_s});
    QVERIFY2(text.out.contains(u"Inacabada"_s), qPrintable(text.describe()));
    // An unfinished entry is nothing to restore.
    QCOMPARE(runVorlane({u"restore"_s, mac(0), u"--dry-run"_s}).status, 2);
}

void TestVorlaneJournalLab::unusableJournal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A folder where the journal file should be.
    QTest::newRow("cannot be opened") << u"folder"_s << u"não é um arquivo comum"_s;
    // A 4096-byte file that is not a journal.
    QTest::newRow("corrupt") << u"corrupt"_s << u"não é um diário válido"_s;
}

void TestVorlaneJournalLab::unusableJournal()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(u"unusable-"_s + kind + u".sqlite"_s);
    if (kind == u"folder"_s) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }
    // Replaces the journal init set, until this case ends.
    const ScopedEnv env("VORLANE_JOURNAL", QFile::encodeName(path));
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));
    const VorlaneRun write = runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2002"_s});
    QVERIFY2(write.status == 0, qPrintable(write.describe()));
    // The board still answered with SETC: an unusable journal does not stop the change.
    QVERIFY(sim.waitForLog(BoardSimProcess::match(u"send"_s, u"SETC"_s)));
    const QString told = u"vorlane write: aviso: diário de alterações %1: "_s.arg(path);
    QVERIFY2(write.err.contains(told) && write.err.contains(reason), qPrintable(write.err));
    // The warning is printed exactly once.
    QCOMPARE(write.err.count(u"diário de alterações"_s), 1);
    // history cannot do its work without it.
    const VorlaneRun read = runVorlane({u"history"_s});
    // Without the journal, history fails with status 8 and names the path.
    QCOMPARE(read.status, 8);
    QVERIFY2(read.err.contains(path), qPrintable(read.err));
}

void TestVorlaneJournalLab::turnedOff()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));
    // --no-journal turns the journal off for this run only.
    VorlaneRun run =
        runVorlane({u"--no-journal"_s, u"write"_s, mac(0), u"--set"_s, u"Port=2003"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    {
        // off does the same for every run in this block, and history then fails with status 8.
        const ScopedEnv env("VORLANE_JOURNAL", "off");
        run = runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2004"_s});
        QVERIFY2(run.status == 0, qPrintable(run.describe()));
        QCOMPARE(runVorlane({u"history"_s}).status, 8);
    }
    // After the block the case's own journal path is back, and neither write left an entry.
    QCOMPARE(history().size(), 0);
    // history has just run on this path, yet no file exists: reading does not create the journal.
    QVERIFY(!QFile::exists(qEnvironmentVariable("VORLANE_JOURNAL")));
}

void TestVorlaneJournalLab::restoreRefusals()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s, u"1"_s})), qPrintable(sim.errorString()));
    const QString firmware = m_dir.filePath(u"fw2.bin"_s);
    {
        QFile file(firmware);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'g'));
    }
    QCOMPARE(runVorlane({u"firmware"_s, firmware, mac(0)}, 60000).status, 0);
    // The newest entry's id, which is the upload's.
    const QString upload = history().at(0).toObject().value(u"id"_s).toString();
    // Nothing changed the board yet, and an upload cannot be restored.
    QCOMPARE(runVorlane({u"restore"_s, mac(0)}).status, 2);
    // Naming the upload's entry outright is refused, and the message says firmware.
    const VorlaneRun fromFirmware = runVorlane({u"restore"_s, mac(0), u"--entry"_s, upload});
    QCOMPARE(fromFirmware.status, 2);
    QVERIFY2(fromFirmware.err.contains(u"firmware"_s), qPrintable(fromFirmware.err));
    // An id matching no entry is refused as well.
    QCOMPARE(runVorlane({u"restore"_s, mac(0), u"--entry"_s, u"not-an-id"_s}).status, 2);
    // Another board's entry is not written to this one.
    QCOMPARE(runVorlane({u"write"_s, mac(1), u"--set"_s, u"Port=2005"_s}).status, 0);
    const QString other = history({mac(1)}).at(0).toObject().value(u"id"_s).toString();
    // Board 1's entry offered to board 0, named by its address.
    QCOMPARE(runVorlane({u"restore"_s, lab(0), u"--entry"_s, other}).status, 2);
    // A dry run shows the change and sends no SETT.
    const qsizetype setts = sim.linesWhere(BoardSimProcess::match(u"recv"_s, u"SETT"_s)).size();
    // The dry run would take Port from 2005 back to 4001.
    const VorlaneRun dry = runVorlane({u"restore"_s, mac(1), u"--dry-run"_s});
    QVERIFY2(dry.status == 0 && dry.out.contains(u"Port: 2005 → 4001"_s),
             qPrintable(dry.describe()));
    // Its JSON gives the values as the history does: a number as a number.
    const VorlaneRun dryJson = runVorlane({u"restore"_s, mac(1), u"--dry-run"_s, u"--json"_s});
    QVERIFY2(dryJson.status == 0, qPrintable(dryJson.describe()));
    // Port's values as JSON numbers, so strings would not match.
    const QJsonObject port{{u"field"_s, u"Port"_s}, {u"before"_s, 2005}, {u"after"_s, 4001}};
    QVERIFY2(dryJson.json().value(u"changes"_s).toArray().contains(port),
             qPrintable(dryJson.describe()));
    // Neither dry run sent a SETT.
    QCOMPARE(sim.linesWhere(BoardSimProcess::match(u"recv"_s, u"SETT"_s)).size(), setts);
}

void TestVorlaneJournalLab::unconfirmedWriteIsNotUndone()
{
    BoardSimProcess sim;
    // The board neither takes nor answers the first SETT.
    QVERIFY2(sim.start(boards({u"0:setc-skip=1"_s})), qPrintable(sim.errorString()));
    // The write fails with status 5, since the board neither takes nor answers the first SETT.
    QCOMPARE(runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2001"_s}).status, 5);
    QJsonArray entries = history();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).toObject().value(u"outcome"_s).toString(), u"Falha ao gravar"_s);
    // Unlike a killed process, a failed write is finished and has an outcome.
    QVERIFY(entries.at(0).toObject().value(u"finished"_s).toBool());
    // Nothing changed the board: nothing to restore.
    QCOMPARE(runVorlane({u"restore"_s, mac(0), u"--dry-run"_s}).status, 2);
    QCOMPARE(runVorlane({u"write"_s, mac(0), u"--set"_s, u"Port=2002"_s}).status, 0);
    const VorlaneRun dry = runVorlane({u"restore"_s, mac(0), u"--dry-run"_s});
    // The restore target skips the failed write: back to 4001, not to the unconfirmed 2001.
    QVERIFY2(dry.status == 0 && dry.out.contains(u"Port: 2002 → 4001"_s),
             qPrintable(dry.describe()));
}

// The journal keeps no password: going back to a TCP password that was turned off since
// needs it given, and the refusal says so, in the dry run too.
void TestVorlaneJournalLab::restoreOfATurnedOffPassword()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0:tcp-pass-enable=1,tcp-pass=velha"_s})),
             qPrintable(sim.errorString()));
    // Turns the TCP password off; the journal keeps the change but not velha.
    QCOMPARE(runVorlane({u"write"_s, mac(0), u"--set"_s, u"TCPPassEnable=0"_s}).status, 0);
    // SETT count before the refusals, to show that neither sends one.
    const qsizetype setts = sim.linesWhere(BoardSimProcess::match(u"recv"_s, u"SETT"_s)).size();
    // The dry run and the real restore must refuse alike.
    for (const QStringList &extra : {QStringList{u"--dry-run"_s}, QStringList{}}) {
        const VorlaneRun refused = runVorlane(QStringList{u"restore"_s, mac(0)} + extra);
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains(u"campo \"TCPPass\": Valor do Parâmetro Inválido."_s) &&
                     refused.err.contains(u"não guarda senhas"_s) &&
                     refused.err.contains(u"--secret TCPPass"_s),
                 qPrintable(refused.err));
    }
    QCOMPARE(sim.linesWhere(BoardSimProcess::match(u"recv"_s, u"SETT"_s)).size(), setts);

    // The password from standard input, as write --secret reads it, never on the command line.
    const VorlaneRun dry = runVorlane(
        {u"restore"_s, mac(0), u"--secret"_s, u"TCPPass"_s, u"--dry-run"_s}, 20000, "velha\n");
    // velha comes from standard input and must not appear in the dry run's output.
    QVERIFY2(dry.status == 0 && dry.out.contains(u"TCPPassEnable: false → true"_s) &&
                 !dry.out.contains(u"velha"_s),
             qPrintable(dry.describe()));
    const VorlaneRun restore = runVorlane(
        {u"restore"_s, mac(0), u"--secret"_s, u"TCPPass"_s, u"--json"_s}, 20000, "velha\n");
    QVERIFY2(restore.status == 0 && restore.json().value(u"verified"_s).toBool(),
             qPrintable(restore.describe()));
    const auto now = recordOf(mac(0), m_dir.path());
    QVERIFY(now);
    // Both the flag and the password are back on the board.
    QCOMPARE(now->byte(F::TCPPassEnable), std::uint8_t(1));
    QCOMPARE(now->textBytes(F::TCPPass, BoardConfig::TCPPassWidth), QByteArray("velha"));
    // The restore's own entry keeps no password either.
    QCOMPARE(history().at(0).toObject().value(u"operation"_s).toString(), u"restore"_s);
}

QTEST_GUILESS_MAIN(TestVorlaneJournalLab)
#include "tst_vorlane_journal_lab.moc"
