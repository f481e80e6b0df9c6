// The vorlane binary against simulated boards in the test lab: search, show, export, write
// and their failures, checked on its output, its exit status and the simulator's log of
// what reached the wire.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "SaveDestination.h"
#include "VorlaneProcess.h"
#include "config/ConfigFile.h"
#include "protocol/ConfigLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::runVorlane;
using vorlane::test::runVorlaneOnTerminal;
using vorlane::test::SimLine;
using vorlane::test::VorlaneRun;
using F = BoardConfig::Field;

namespace {

// Pointers to static BoardSimProcess functions, called like free functions: lab(i) gives lab board
// i's address, defaultMac(i) the MAC the tests expect board i to report, and boards(list) turns
// per-board option strings such as "0:delay=150" into the simulator's arguments.
constexpr auto lab = &BoardSimProcess::labBoardIp;
constexpr auto defaultMac = &BoardSimProcess::labBoardMac;
constexpr auto boards = &BoardSimProcess::labBoardArguments;

// The record that a board reported in its first search reply.
std::optional<BoardConfig> reported(BoardSimProcess &sim, int board)
{
    // Takes the first "send" line with tag IMIN from board's address, waiting for it if needed; a
    // board that never replied gives an empty optional.
    const auto line = sim.waitForLog(BoardSimProcess::match(u"send"_s, u"IMIN"_s, lab(board)));
    if (!line)
        return std::nullopt;
    // Drops the first four bytes of the logged payload, as is done for every SETT below, and
    // parses the rest; an unparsable record also comes back as nullopt, so callers QVERIFY the
    // result.
    return BoardConfig::fromBytes(BoardSimProcess::bytes(*line).sliced(4));
}

// The control characters in a text (as a C0 or C1 control or DEL, whatever the encoding
// made of them) other than the given ones.
QString controlsIn(const QString &text, const QString &allowed = u"\n"_s)
{
    // Each offending character is appended as \x and two lowercase hex digits, so ESC gives "\x1b"
    // and a tab "\x09"; an empty result means the text is free of controls and doubles as the
    // failure message.
    QString found;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The range covers C0 controls below 0x20, DEL at 0x7F and C1 controls 0x80 to 0x9F; by
        // default only the line feed is let through, so a text of "a\r\n" reports "\x0d".
        if ((u < 0x20 || (u >= 0x7F && u <= 0x9F)) && !allowed.contains(c))
            found += u"\\x%1"_s.arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
    }
    return found;
}

// Counts simulator log lines of kind "recv" with the given tag; callers treat the default empty
// tag as everything the boards received, so received(sim) == 0 means nothing reached any board.
qsizetype received(BoardSimProcess &sim, const QString &tag = {})
{
    return sim.linesWhere(BoardSimProcess::match(u"recv"_s, tag)).size();
}

} // namespace

// Each slot starts its own BoardSimProcess with the boards it needs and runs the binary as a
// separate process, judging it only by exit status, standard output, standard error and the
// simulator's log.
class TestVorlaneLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void search_data();
    void search();
    void show();
    void exportFile();
    void boardTextCannotDriveTheTerminal();
    void exportRefusesLinksAndSpecialFiles_data();
    void exportRefusesLinksAndSpecialFiles();
    void secretsFromStandardInput();
    void passwordsNeverShown_data();
    void passwordsNeverShown();
    void fileOthersCanChangeIsWarned();
    void exportWriteShow_data();
    void exportWriteShow();
    void badInput_data();
    void badInput();
    void duplicateIp_data();
    void duplicateIp();
    void writeOverTheDirectLink();
    void unconfirmedWrite();
    void portTaken();
    void ping_data();
    void ping();
    void help_data();
    void help();

private:
    // Shared by every test and data row for files made by export; names such as bad.json are
    // reused across rows, so writers truncate, and the directory lasts as long as the test object.
    QTemporaryDir m_dir;
};

void TestVorlaneLab::initTestCase()
{
    // Stops here unless the lab is available; search uses boards 0, 1 and 2 and badInput and
    // duplicateIp use two, hence at least three lab addresses.
    VORLANE_REQUIRE_LAB();
    QVERIFY(BoardSimProcess::labBoardIps().size() >= 3);
    // The binary under test is taken from VORLANE_CLI, and every later run depends on that file
    // existing.
    QVERIFY(QFile::exists(qEnvironmentVariable("VORLANE_CLI")));
}

void TestVorlaneLab::search_data()
{
    QTest::addColumn<QStringList>("simBoards");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<int>>("listed"); // in answer order
    QTest::addColumn<int>("status");
    // The simulated boards answer after 150, 0 and 60 ms, so the expected order is 1 (no delay),
    // then 2 (60 ms), then 0 (150 ms).
    QTest::newRow("broadcast, in answer order")
        << QStringList{u"0:delay=150"_s, u"1"_s, u"2:delay=60"_s} << QStringList()
        << QList<int>{1, 2, 0} << 0;
    // All three boards run, but with --direct only board 2 may appear in the list.
    QTest::newRow("direct link to one board")
        << QStringList{u"0"_s, u"1"_s, u"2"_s} << QStringList{u"--direct"_s, lab(2)}
        << QList<int>{2} << 0;
    // A silent board yields an empty list and exit status 3.
    QTest::newRow("nobody answers")
        << QStringList{u"0:silent"_s} << QStringList() << QList<int>() << 3;
}

void TestVorlaneLab::search()
{
    QFETCH(QStringList, simBoards);
    QFETCH(QStringList, arguments);
    QFETCH(QList<int>, listed);
    QFETCH(int, status);
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards(simBoards)), qPrintable(sim.errorString()));

    // The JSON form runs first; the table form of the same search follows, so both are checked
    // against one simulator.
    const VorlaneRun json = runVorlane(QStringList{u"search"_s, u"--json"_s} + arguments);
    QCOMPARE(json.status, status);
    QStringList macs;
    for (const QJsonValue &board : json.json().value(u"boards").toArray())
        macs << board[u"MAC"].toString();
    QStringList expected;
    for (const int i : listed)
        expected << defaultMac(i);
    // Comparing the lists, not sets, makes the answer order part of the check.
    QCOMPARE(macs, expected);
    if (!listed.isEmpty()) {
        const QJsonObject first = json.json().value(u"boards").toArray().at(0).toObject();
        QCOMPARE(first.value(u"IP").toString(), lab(listed.front()));
        // Values every default simulated board reports; only the first listed board is checked in
        // detail.
        QCOMPARE(first.value(u"Version").toString(), u"2.1"_s);
        QCOMPARE(first.value(u"ClientMode").toString(), u"Servidor"_s);
        QCOMPARE(first.value(u"IPMethod").toString(), u"Estático"_s);
        const QJsonValue adapter = first.value(u"adapter");
        // A direct search has no adapter (JSON null); a broadcast names the lab adapter and its
        // address.
        if (arguments.contains(u"--direct"_s))
            QVERIFY(adapter.isNull());
        else
            QCOMPARE(adapter.toObject(),
                     (QJsonObject{{u"name"_s, u"lab0"_s}, {u"address"_s, u"10.77.0.1"_s}}));
        QCOMPARE(first.value(u"warnings").toVariant().toStringList(),
                 QStringList{u"Endereço IP igual ao deste computador."_s});
    }

    // The same as a table: a heading, then one line per board in the same order.
    const VorlaneRun text = runVorlane(QStringList{u"search"_s} + arguments);
    QCOMPARE(text.status, status);
    // Skipping empty parts drops the trailing newline; the heading line starting with MAC is there
    // only when some board answered.
    QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    if (!listed.isEmpty())
        QVERIFY(lines.takeFirst().startsWith(u"MAC"_s));
    // This lab's board addresses are this computer's own: each board warns so, below its line.
    QCOMPARE(lines.size(), listed.size() * 2);
    const bool direct = arguments.contains(u"--direct"_s);
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const QString &line = lines[2 * i];
        // Each board line opens with its MAC, two spaces and its IP, in the same order as the JSON
        // list.
        QVERIFY2(line.startsWith(expected[i] + u"  "_s + lab(listed[i])), qPrintable(line));
        // A broadcast row ends with the adapter column after the IP method; a direct row has none,
        // so it ends at the method.
        QVERIFY2(line.endsWith(direct ? u"Estático"_s : u"Estático   lab0 (10.77.0.1)"_s),
                 qPrintable(line));
        QCOMPARE(lines[2 * i + 1], u"  Aviso: Endereço IP igual ao deste computador."_s);
    }
    // How many answered, in the singular for one.
    const QString outcome = listed.isEmpty() ? u"Procura sem resultados\n"_s
                            : listed.size() == 1
                                ? u"Procura completa: 1 Vorlane\n"_s
                                : u"Procura completa: %1 Vorlanes\n"_s.arg(listed.size());
    // The count goes to standard error, while standard output holds only the table.
    QCOMPARE(text.err, outcome);

    // A direct search reaches only that board, over TCP; a broadcast goes out by UDP.
    const auto finds = sim.linesWhere(BoardSimProcess::match(u"recv"_s, u"FIND"_s));
    QVERIFY(!finds.isEmpty());
    for (const auto &line : finds) {
        if (arguments.contains(u"--direct"_s)) {
            QCOMPARE(line.value(u"transport").toString(), u"tcp"_s);
            QCOMPARE(line.value(u"board").toString(), lab(2));
        } else {
            QCOMPARE(line.value(u"transport").toString(), u"udp"_s);
        }
    }
}

void TestVorlaneLab::show()
{
    BoardSimProcess sim;
    // Speed code 0, a version of 1.1 and the two passwords are set so the checks below can look
    // for their rendering and for the passwords' absence.
    QVERIFY2(sim.start(boards({u"0:version=1.1,speed-code=0,pppoe-pass=segredo1,"
                               "tcp-pass=tcp12345,domain=exemplo.com.br"_s})),
             qPrintable(sim.errorString()));
    const VorlaneRun text = runVorlane({u"show"_s, lab(0)});
    QCOMPARE(text.status, 0);
    // The record the board sent is kept for the JSON comparison at the end.
    const auto record = reported(sim, 0);
    QVERIFY(record);
    // Every field but the passwords, one line each, as the editor shows it.
    for (const RecordField &field : recordFields()) {
        // Matches the field's name at the start of a line followed by a space or the line's end,
        // so a name that is a prefix of another, such as TCPPass and TCPPassEnable, is not counted
        // twice.
        const QRegularExpression line(u"^%1( |$)"_s.arg(QLatin1String(field.name)),
                                      QRegularExpression::MultilineOption);
        QCOMPARE(text.out.count(line), field.secret ? 0 : 1);
    }
    // One newline per shown field; the 2 stands for the two password fields that are left out
    // without --with-secrets.
    QCOMPARE(text.out.count(u'\n'), qsizetype(recordFields().size()) - 2);
    // Raw speed code 0 is shown as 1200 with the raw code in brackets.
    QVERIFY(text.out.contains(u"Speed          1200 (código bruto 0)\n"_s));
    QVERIFY(text.out.contains(u"ServerDomain   exemplo.com.br\n"_s));
    QVERIFY(text.out.contains(u"Connect        Não Conectado\n"_s));
    // With version 1.1 the SCfgCode bytes are shown as zeros and marked as a feature that version
    // lacks.
    QVERIFY(text.out.contains(u"SCfgCode       00 00 00 (recurso ausente na versão 1.1)\n"_s));
    QVERIFY(!text.out.contains(u"segredo1"_s) && !text.out.contains(u"tcp12345"_s));

    // A lowercase MAC must name the board just as an IP does.
    const VorlaneRun secret = runVorlane({u"show"_s, defaultMac(0).toLower(), u"--with-secrets"_s});
    QCOMPARE(secret.status, 0);
    QVERIFY(secret.out.contains(u"PPPoEPass      segredo1\n"_s));
    QVERIFY(secret.out.contains(u"TCPPass        tcp12345\n"_s));

    const VorlaneRun json = runVorlane({u"show"_s, lab(0), u"--json"_s});
    QCOMPARE(json.status, 0);
    // Without secrets the JSON record must equal ConfigFile's own rendering of the reported record
    // with secrets off.
    QCOMPARE(json.json().value(u"record").toObject(), ConfigFile::recordObject(*record, false));
    // Nothing but searches went to the board.
    QCOMPARE(received(sim), received(sim, u"FIND"_s));
}

void TestVorlaneLab::exportFile()
{
    BoardSimProcess sim;
    // The two byte= settings plant raw values in the board's record that the byte-exact comparison
    // at the end must see again.
    QVERIFY2(sim.start(boards({u"0:pppoe-pass=segredo1,tcp-pass=tcp12345,byte=120:0,"
                               "byte=121:7"_s})),
             qPrintable(sim.errorString()));
    const QString plain = m_dir.filePath(u"plain.json"_s);
    const QString full = m_dir.filePath(u"full.json"_s);
    // One export without and one with --with-secrets, the second naming the board by MAC.
    QCOMPARE(runVorlane({u"export"_s, lab(0), plain}).status, 0);
    QCOMPARE(runVorlane({u"export"_s, defaultMac(0), full, u"--with-secrets"_s}).status, 0);
    const auto record = reported(sim, 0);
    QVERIFY(record);

    // Both files must be readable and writable by their owner alone, with or without passwords
    // inside.
    for (const QString &path : {plain, full})
        QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);
    QFile file(plain);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains("segredo") && !text.contains("tcp12345"));
    // The quote after TCPPass matches only the key "TCPPass" itself, so a key such as
    // "TCPPassEnable" may still be present.
    QVERIFY(!text.contains("PPPoEPass") && !text.contains("TCPPass\""));
    // With the passwords, the file gives back every byte (also those after a text's zero).
    const ConfigFileReading reading = ConfigFile::load(full);
    QVERIFY2(reading.contents, qPrintable(reading.error.message()));
    // Comparing in hex gives a readable diff; it covers every byte of the record, not only the
    // fields' visible text.
    QCOMPARE(reading.contents->record.toBytes().toHex(), record->toBytes().toHex());
}

void TestVorlaneLab::boardTextCannotDriveTheTerminal()
{
    // A window title (ESC ] ... BEL), the same from the C1 control OSC, which an undefined
    // Windows-1252 byte reads as, a clipboard request, another C1 control, DEL, and a line
    // feed that would start a forged line of its own.
    const QByteArray domain = "\x1b]0;x\x07\x9d"
                              "2;c\x07\x81\x7f\nIP 6.6.6.6";
    BoardSimProcess sim;
    // The hex options let the simulator carry bytes that plain option text could not; PPPoEID and
    // TCPPass get control sequences too, and the checks below show how each must be rendered.
    QVERIFY2(sim.start(boards({u"0:domain-hex=%1,pppoe-id-hex=1b5b324a,tcp-pass-hex=8d0d"_s.arg(
                 QString::fromLatin1(domain.toHex()))})),
             qPrintable(sim.errorString()));

    // The same run is made once with pipes and once on a terminal, so the escaping cannot depend
    // on whether output is a terminal.
    for (const bool terminal : {false, true}) {
        const QStringList arguments{u"show"_s, lab(0), u"--with-secrets"_s};
        VorlaneRun run = terminal ? runVorlaneOnTerminal(arguments) : runVorlane(arguments);
        QVERIFY2(run.status == 0, qPrintable(run.describe()));
        // The terminal ends its lines with CR LF; nothing else may be a control.
        if (terminal)
            run.out.replace(u"\r\n"_s, u"\n"_s);
        QVERIFY2(controlsIn(run.out).isEmpty(), qPrintable(controlsIn(run.out)));
        QVERIFY2(run.out.contains(u"ServerDomain   \\x1B]0;x\\x07\\x9D2;c\\x07\\x81\\x7F"
                                  "\\x0AIP 6.6.6.6\n"_s),
                 qPrintable(run.out));
        QVERIFY(run.out.contains(u"PPPoEID        \\x1B[2J"_s));
        QVERIFY(run.out.contains(u"TCPPass        \\x8D\\x0D"_s));
        // One line per field: the line feed started none.
        QCOMPARE(run.out.count(u'\n'), qsizetype(recordFields().size()));
    }

    // In JSON every control is escaped, C1 ones too, and the text reads back as it came.
    const VorlaneRun json = runVorlane({u"show"_s, lab(0), u"--json"_s, u"--with-secrets"_s});
    QVERIFY2(json.status == 0, qPrintable(json.describe()));
    const auto record = reported(sim, 0);
    QVERIFY(record);
    QVERIFY2(controlsIn(json.out).isEmpty(), qPrintable(controlsIn(json.out)));
    QVERIFY2(json.out.contains(u"\\u009d2;c\\u0007\\u0081\\u007f\\n"_s), qPrintable(json.out));
    // Escaping must not lose information: the parsed record equals the rendering of what the board
    // sent, with secrets.
    QCOMPARE(json.json().value(u"record").toObject(), ConfigFile::recordObject(*record, true));
}

void TestVorlaneLab::exportRefusesLinksAndSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("symbolic link to a file") << u"link"_s << u"link simbólico"_s;
    QTest::newRow("symbolic link to nothing") << u"dangling"_s << u"link simbólico"_s;
    QTest::newRow("named pipe") << u"fifo"_s << u"não é um arquivo comum"_s;
}

void TestVorlaneLab::exportRefusesLinksAndSpecialFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));
    QTemporaryDir dir;
    // Builds a link, a dangling link or a FIFO of the given kind in the temporary directory; path
    // is what export is told to write, target is what it refers to.
    const test::SaveDestination destination(dir.path(), kind);
    QVERIFY(destination.ok);
    const QString &path = destination.path;
    // Giving the target mode 0644 lets the later ReadOther check show that export did not change
    // its permissions.
    QVERIFY(QFile::setPermissions(destination.target,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // The run is given a 5000 ms limit, so it cannot hang the test.
    const VorlaneRun run = runVorlane({u"export"_s, lab(0), path, u"--json"_s}, 5000);
    // Status 2 with the message on standard error and in the JSON "error".
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.json().value(u"error").toString().contains(message));
    // The destination and whatever it points to are as they were.
    QVERIFY(destination.targetKept());
    QVERIFY(QFileInfo(destination.target).permissions().testFlag(QFileDevice::ReadOther));
    // The link stays a link (not replaced by a regular file); the FIFO row has no link.
    QCOMPARE(QFileInfo(path).isSymLink(), kind != u"fifo"_s);
    // The directory must still hold exactly three entries, so export left no new or temporary file
    // beside them.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(),
        3);
}

void TestVorlaneLab::secretsFromStandardInput()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0:tcp-pass=antiga1,pppoe-pass=antiga-pppoe"_s})),
             qPrintable(sim.errorString()));
    // Log lines are counted before the write so that waitForLog only looks at what this write
    // caused.
    const qsizetype before = sim.lines().size();
    // One line per --secret in their order; the second line has a CR LF end.
    const VorlaneRun run =
        runVorlane({u"write"_s, defaultMac(0), u"--secret"_s, u"PPPoEPass"_s, u"--set"_s,
                    u"TCPPassEnable=1"_s, u"--secret"_s, u"TCPPass"_s, u"--set"_s,
                    u"IPMethod=PPPoE"_s, u"--set"_s, u"PPPoEID=usuario"_s},
                   20000, "nova senha pppoe\nTcp-Novo\r\nsobra\n");
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QVERIFY(!run.out.contains(u"nova"_s) && !run.err.contains(u"nova"_s));
    QVERIFY(!run.out.contains(u"Tcp-Novo"_s) && !run.err.contains(u"Tcp-Novo"_s));
    const auto sett =
        sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"SETT"_s, lab(0)), 5000, before);
    QVERIFY(sett);
    const auto sent = BoardConfig::fromBytes(BoardSimProcess::bytes(*sett).sliced(4));
    QVERIFY(sent);
    // PPPoEPass occupies 32 bytes; the 16-character password must be followed by zero padding to
    // the end of the field.
    QCOMPARE(sent->toBytes().sliced(F::PPPoEPass, 32),
             QByteArray("nova senha pppoe").leftJustified(32, '\0'));
    // TCPPass is 8 bytes wide and "Tcp-Novo" fills it exactly, so a CR kept from the input line
    // would not fit.
    QCOMPARE(sent->textBytes(F::TCPPass, 8), QByteArray("Tcp-Novo"));
    QCOMPARE(sent->byte(F::TCPPassEnable), std::uint8_t(1));
    // The board must adopt the record, not just receive it.
    QVERIFY(sim.waitForLog(BoardSimProcess::match(u"adopt"_s, {}, lab(0)), 5000, before));

    // Typed at a terminal: a prompt per field on standard error, nothing of it echoed.
    const qsizetype typedFrom = sim.lines().size();
    // On a terminal the typed text is the answer to a prompt rather than a piped line.
    const VorlaneRun typed = runVorlaneOnTerminal(
        {u"write"_s, defaultMac(0), u"--secret"_s, u"TCPPass"_s}, 20000, {"Digitada"});
    QVERIFY2(typed.status == 0, qPrintable(typed.describe()));
    // Standard error carries only the prompt; the typed text is not echoed back.
    QCOMPARE(typed.err, u"Senha TCPPass: "_s);
    QVERIFY2(!typed.out.contains(u"Digitada"_s), qPrintable(typed.out));
    const auto typedSett =
        sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"SETT"_s, lab(0)), 5000, typedFrom);
    QVERIFY(typedSett);
    QCOMPARE(BoardConfig::fromBytes(BoardSimProcess::bytes(*typedSett).sliced(4))
                 ->textBytes(F::TCPPass, 8),
             QByteArray("Digitada"));
}

void TestVorlaneLab::passwordsNeverShown_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("secret");
    // Every row ends in status 2 with the field named but the password nowhere in the output, even
    // where the argument is malformed or the value is refused.
    QTest::newRow("no = after the field") << QStringList{u"--set"_s, u"TCPPass:Segredo7"_s}
                                          << QByteArray() << u"TCPPass"_s << u"Segredo7"_s;
    QTest::newRow("a blank in the field's name")
        << QStringList{u"--set"_s, u"PPPoEPass Segredo7=x"_s} << QByteArray() << u"PPPoEPass"_s
        << u"Segredo7"_s;
    QTest::newRow("a blank instead of =") << QStringList{u"--set"_s, u"TCPPass"_s, u"Segredo7"_s}
                                          << QByteArray() << u"TCPPass"_s << u"Segredo7"_s;
    QTest::newRow("a blank after =") << QStringList{u"--set"_s, u"tcppass="_s, u"Segredo7"_s}
                                     << QByteArray() << u"TCPPass"_s << u"Segredo7"_s;
    // TCPPass is set without TCPPassEnable, which the next row sets; without it the password's
    // value must be refused.
    QTest::newRow("the field's box is out of reach")
        << QStringList{u"--set"_s, u"TCPPass=Segredo7"_s} << QByteArray() << u"TCPPass"_s
        << u"Segredo7"_s;
    // Enabled this time, but the ten-character value is longer than TCPPass's 8 bytes.
    QTest::newRow("longer than the field")
        << QStringList{u"--set"_s, u"TCPPassEnable=1"_s, u"--set"_s, u"TCPPass=Segredo789"_s}
        << QByteArray() << u"TCPPass"_s << u"Segredo789"_s;
    // The input bytes after "Segredo" are outside the code page; only the "Segredo" part is
    // checked for absence.
    QTest::newRow("from standard input, outside the code page")
        << QStringList{u"--set"_s,           u"IPMethod=PPPoE"_s, u"--set"_s,
                       u"PPPoEID=usuario"_s, u"--secret"_s,       u"PPPoEPass"_s}
        << QByteArray("Segredo\xe6\x9d\xb1\n") << u"PPPoEPass"_s << u"Segredo"_s;
    // Two --secret options but one unterminated line, so the second field, PPPoEPass, gets no
    // input.
    QTest::newRow("standard input ends first")
        << QStringList{u"--secret"_s, u"TCPPass"_s, u"--secret"_s, u"PPPoEPass"_s}
        << QByteArray("Segredo7") << u"PPPoEPass"_s << u"Segredo7"_s;
}

void TestVorlaneLab::passwordsNeverShown()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, field);
    QFETCH(QString, secret);
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));
    const VorlaneRun run =
        runVorlane(QStringList{u"write"_s, lab(0), u"--json"_s} + arguments, 20000, input);
    QCOMPARE(run.status, 2);
    // The field may be named in quotes or as "FIELD: " depending on which check refused it.
    QVERIFY2(run.err.contains(u"\""_s + field + u"\""_s) || run.err.contains(field + u": "_s),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(secret), qPrintable(run.err));
    QVERIFY2(!run.out.contains(secret), qPrintable(run.out));
    // The pause gives a late SETT the time to reach the log before asserting none arrived.
    QTest::qWait(200);
    QCOMPARE(received(sim, u"SETT"_s), 0);
}

void TestVorlaneLab::fileOthersCanChangeIsWarned()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));
    const QString path = m_dir.filePath(u"shared.json"_s);
    QVERIFY2(runVorlane({u"export"_s, lab(0), path}).status == 0, "export");
    // Mode 0666 lets group and others write the file, which the write must warn about without
    // refusing.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser |
                                            QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther));
    // A warning, not a refusal: the write goes out.
    const VorlaneRun run = runVorlane({u"write"_s, lab(0), u"--from"_s, path});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    // The warning names the command, the path and the mode in octal.
    QVERIFY2(run.err.contains(u"vorlane write: aviso: %1: outros usuários podem alterar este "
                              "arquivo (permissões 0666)"_s.arg(path)),
             qPrintable(run.err));
    QVERIFY(sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"SETT"_s, lab(0))));

    // The firmware's file too, before any board is looked for.
    const VorlaneRun firmware =
        runVorlane({u"firmware"_s, path, u"02:00:00:00:00:01"_s, u"--wait"_s, u"0"_s});
    QCOMPARE(firmware.status, 3);
    QVERIFY2(firmware.err.startsWith(u"vorlane firmware: aviso: %1: outros usuários podem "
                                     "alterar este arquivo (permissões 0666)\n"_s.arg(path)),
             qPrintable(firmware.err));

    // Back at 0600 the write must succeed with an empty standard error.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const VorlaneRun quiet = runVorlane({u"write"_s, lab(0), u"--from"_s, path});
    QVERIFY2(quiet.status == 0 && quiet.err.isEmpty(), qPrintable(quiet.describe()));
}

void TestVorlaneLab::exportWriteShow_data()
{
    QTest::addColumn<QStringList>("writeOptions");
    QTest::addColumn<bool>("ipFromFile");
    QTest::newRow("keeping the board's IP") << QStringList() << false;
    // The file's IP is the source board's own, which that board still reports.
    QTest::newRow("IP from the file")
        << QStringList{u"--identity"_s, u"file"_s, u"--allow-duplicate-ip"_s} << true;
}

void TestVorlaneLab::exportWriteShow()
{
    QFETCH(QStringList, writeOptions);
    QFETCH(bool, ipFromFile);
    BoardSimProcess sim;
    // Board 0 gets many non-default settings so a copy to board 1 is visible field by field; board
    // 1 has Connect set, another version and its own passwords, which the copy must keep.
    QVERIFY2(sim.start(boards({u"0:mode=client,port=5005,speed=115200,data-bits=7,parity=even,"
                               "flow=cts,dchar=0A,itime=300,debug=on,dns=1,dns-ip=8.8.8.8,"
                               "domain=servidor.example,scfg=1,scfg-code=07FF10,"
                               "pppoe-id=usuario,pppoe-pass=src-pass,tcp-pass-enable=1,"
                               "tcp-pass=srctcp,version=3.0"_s,
                               u"1:connect=1,version=2.1,pppoe-pass=dst-pass,tcp-pass=dsttcp"_s})),
             qPrintable(sim.errorString()));
    const QString path = m_dir.filePath(u"source.json"_s);
    const VorlaneRun exported = runVorlane({u"export"_s, lab(0), path});
    QVERIFY2(exported.status == 0, qPrintable(exported.describe()));
    const auto source = reported(sim, 0);
    const auto target = reported(sim, 1);
    QVERIFY(source && target);

    const qsizetype before = sim.lines().size();
    const VorlaneRun written =
        runVorlane(QStringList{u"write"_s, defaultMac(1), u"--from"_s, path} + writeOptions);
    QVERIFY2(written.status == 0, qPrintable(written.describe()));
    QCOMPARE(written.out, defaultMac(1) + u": Gravação completa\n"_s);

    // What went out: the source's settings with the target's identity and passwords.
    BoardConfig expected = *source;
    expected.setMac(target->mac());
    expected.setByte(F::Version, target->versionMajor());
    expected.setByte(F::Version + 1, target->versionMinor());
    expected.setByte(F::Connect, 0);
    if (!ipFromFile)
        expected.setAddress(F::IP, target->address(F::IP));
    // PPPoEPass is 32 bytes wide and TCPPass 8.
    for (const int offset : {F::PPPoEPass, F::TCPPass}) {
        const int width = offset == F::PPPoEPass ? 32 : 8;
        expected.setTextBytes(offset, width, target->textBytes(offset, width));
    }
    // The broadcast reaches both boards; only the target takes the record.
    const auto sett =
        sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"SETT"_s, lab(1)), 5000, before);
    QVERIFY(sett);
    QVERIFY(sim.waitForLog(BoardSimProcess::match(u"adopt"_s, {}, lab(1)), 5000, before));
    // The 100 ms wait is a short check that board 0 did not adopt what board 1 was sent.
    QVERIFY(!sim.waitForLog(BoardSimProcess::match(u"adopt"_s, {}, lab(0)), 100, before));
    // The record goes out with Connect 0, but board 1 then reports its own Connect byte, so the
    // expectation is changed before the JSON comparison.
    QCOMPARE(BoardSimProcess::bytes(*sett).sliced(4).toHex(), expected.toBytes().toHex());

    // And what the board reports afterwards (it keeps its own Connect byte).
    const VorlaneRun shown =
        runVorlane({u"show"_s, defaultMac(1), u"--json"_s, u"--with-secrets"_s});
    QVERIFY2(shown.status == 0, qPrintable(shown.describe()));
    expected.setByte(F::Connect, target->byte(F::Connect));
    QCOMPARE(shown.json().value(u"record").toObject(), ConfigFile::recordObject(expected, true));
}

void TestVorlaneLab::badInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("file"); // written to bad.json when not empty
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("searches"); // whether a FIND may go out (never a SETT)
    const QString mac = defaultMac(0);
    // A default record in file form; QByteArray::replace leaves the text unchanged when the
    // pattern is missing, so the file rows depend on toJson spelling those keys and values exactly
    // as written here.
    const QByteArray valid = ConfigFile::toJson(BoardConfig(), false);
    const auto replaced = [&](const char *from, const char *to) {
        return QByteArray(valid).replace(from, to);
    };
    QTest::newRow("unknown command")
        << QStringList{u"frobnicate"_s} << QByteArray() << 2 << u"comando desconhecido"_s << false;
    QTest::newRow("unknown option")
        << QStringList{u"show"_s, mac, u"--colour"_s} << QByteArray() << 2 << u"colour"_s << false;
    QTest::newRow("BOARD neither MAC nor IP")
        << QStringList{u"show"_s, u"10.77.0"_s} << QByteArray() << 2 << u"BOARD"_s << false;
    QTest::newRow("bad wait") << QStringList{u"search"_s, u"--wait"_s, u"soon"_s} << QByteArray()
                              << 2 << u"--wait"_s << false;
    QTest::newRow("bad direct address") << QStringList{u"search"_s, u"--direct"_s, u"board"_s}
                                        << QByteArray() << 2 << u"--direct"_s << false;
    QTest::newRow("unknown field to set")
        << QStringList{u"write"_s, mac, u"--set"_s, u"Baud=9600"_s} << QByteArray() << 2
        << u"campo \"Baud\": campo desconhecido"_s << false;
    QTest::newRow("file not JSON") << QStringList{u"write"_s, mac} << QByteArray("{oops") << 2
                                   << u"não é um documento JSON"_s << false;
    QTest::newRow("file field out of range")
        << QStringList{u"write"_s, mac} << replaced("\"Port\": 0", "\"Port\": 70000") << 2
        << u"campo \"Port\": valor fora do intervalo (0 a 65535)"_s << false;
    QTest::newRow("file format version")
        << QStringList{u"write"_s, mac} << replaced("\"version\": 1", "\"version\": 9") << 2
        << u"campo \"version\": versão de formato desconhecida"_s << false;
    QTest::newRow("file text outside the code page")
        << QStringList{u"write"_s, mac}
        << replaced("\"ServerDomain\": \"\"", "\"ServerDomain\": \"\\u6771\"") << 2
        << u"campo \"ServerDomain\": o texto tem caracteres"_s << false;
    // From here the value is checked only after the board is looked up, so a FIND may go out; no
    // row may ever cause a SETT.
    QTest::newRow("address that fails its box")
        << QStringList{u"write"_s, mac, u"--set"_s, u"IP=10.77.0"_s} << QByteArray() << 2
        << u"campo \"IP\": Endereço IP Inválido."_s << true;
    QTest::newRow("value that fails the write's check")
        << QStringList{u"write"_s, mac, u"--set"_s, u"DSize=40000"_s} << QByteArray() << 2
        << u"campo \"DSize\": Valor do Parâmetro Inválido."_s << true;
    QTest::newRow("list entry that does not exist")
        << QStringList{u"write"_s, mac, u"--set"_s, u"Speed=14400"_s} << QByteArray() << 2
        << u"campo \"Speed\": a lista não tem a entrada"_s << true;
    QTest::newRow("unknown board, with a hint about --wait")
        << QStringList{u"show"_s, u"10.77.9.9"_s, u"--wait"_s, u"300"_s} << QByteArray() << 3
        << u"Nenhum Vorlane respondeu como 10.77.9.9. Um Vorlane que responde devagar fica de "
           "fora: tente um --wait maior que 300 ms."_s
        << true;
    QTest::newRow("a blank instead of = after --set")
        << QStringList{u"write"_s, mac, u"--set"_s, u"IP"_s, u"10.77.0.22"_s} << QByteArray() << 2
        << u"--set: esperado CAMPO=VALOR num só argumento"_s << false;
    QTest::newRow("a blank after = of --set")
        << QStringList{u"write"_s, mac, u"--set"_s, u"IP="_s, u"10.77.0.22"_s} << QByteArray() << 2
        << u"argumento a mais: \"10.77.0.22\" (--set toma CAMPO=VALOR"_s << false;
    // Board 0 is started with board 1's IP, so naming that IP matches two boards and the write
    // stops with status 3.
    QTest::newRow("two boards reporting the same IP")
        << QStringList{u"write"_s, lab(1), u"--set"_s, u"Port=1"_s} << QByteArray() << 3
        << u"2 Vorlanes informam o IP %1"_s.arg(lab(1)) << true;
}

void TestVorlaneLab::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, searches);
    BoardSimProcess sim;
    // Board 0 reports the IP of board 1 as its own.
    QVERIFY2(sim.start(boards({u"0:ip=%1"_s.arg(lab(1)), u"1"_s})), qPrintable(sim.errorString()));
    if (!file.isEmpty()) {
        const QString path = m_dir.filePath(u"bad.json"_s);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        out.close();
        // The file rows read their record through --from.
        arguments << u"--from"_s << path;
    }
    const VorlaneRun run = runVorlane(arguments + QStringList{u"--json"_s});
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Every failure is a single line ending in a newline.
    QVERIFY2(run.err.endsWith(u'\n') && run.err.count(u'\n') == 1, qPrintable(run.err));
    // The unknown-command row is not checked for JSON output.
    if (arguments.constFirst() != u"frobnicate"_s) {
        QCOMPARE(run.json().value(u"status").toInt(), status);
        QVERIFY(run.json().value(u"error").toString().contains(message));
    }
    // Give a stray datagram the time to show in the log, then look at what reached a board.
    QTest::qWait(200);
    QCOMPARE(received(sim, u"SETT"_s), 0);
    // Rows that fail before any lookup must not have sent even a search.
    if (!searches)
        QCOMPARE(received(sim), 0);
}

void TestVorlaneLab::duplicateIp_data()
{
    QTest::addColumn<QStringList>("arguments"); // after write MAC-of-board-0
    QTest::addColumn<bool>("refused");
    const QString otherIp = lab(1);
    QTest::newRow("set to another board's IP")
        << QStringList{u"--set"_s, u"IP="_s + otherIp} << true;
    QTest::newRow("IP from a file of another board")
        << QStringList{u"--from"_s, u"FILE"_s, u"--identity"_s, u"file"_s} << true;
    QTest::newRow("allowed") << QStringList{u"--set"_s, u"IP="_s + otherIp,
                                            u"--allow-duplicate-ip"_s}
                             << false;
    // Setting board 0's own IP is not a duplicate.
    QTest::newRow("keeping its own IP") << QStringList{u"--set"_s, u"IP="_s + lab(0)} << false;
}

void TestVorlaneLab::duplicateIp()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, refused);
    BoardSimProcess sim;
    // Board 1 answers late: a write that may change the IP waits for every board.
    QVERIFY2(sim.start(boards({u"0"_s, u"1:delay=400"_s})), qPrintable(sim.errorString()));
    const QString path = m_dir.filePath(u"other.json"_s);
    // The FILE placeholder is replaced by an export of board 1, whose IP --identity file then
    // brings into the write.
    if (arguments.contains(u"FILE"_s)) {
        QCOMPARE(runVorlane({u"export"_s, defaultMac(1), path}).status, 0);
        arguments.replace(arguments.indexOf(u"FILE"_s), path);
    }
    const qsizetype before = sim.lines().size();
    const VorlaneRun run = runVorlane(QStringList{u"write"_s, defaultMac(0)} + arguments);
    if (!refused) {
        QVERIFY2(run.status == 0, qPrintable(run.describe()));
        QVERIFY(sim.waitForLog(BoardSimProcess::match(u"adopt"_s, {}, lab(0)), 5000, before));
        return;
    }
    QCOMPARE(run.status, 2);
    // The refusal names the other board's MAC and the address it reports and says nothing was
    // sent.
    QCOMPARE(run.err, u"vorlane write: campo \"IP\": o Vorlane %1 já informa o endereço %2; "
                      "nada foi enviado (--allow-duplicate-ip grava mesmo assim)\n"_s.arg(
                          defaultMac(1), lab(1)));
    QTest::qWait(200);
    QCOMPARE(received(sim, u"SETT"_s), 0);
}

void TestVorlaneLab::writeOverTheDirectLink()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s, u"1"_s})), qPrintable(sim.errorString()));
    // The write names board 1 and also reaches it with --direct.
    const VorlaneRun run =
        runVorlane({u"write"_s, lab(1), u"--set"_s, u"ServerPort=4444"_s, u"--set"_s,
                    u"Flow=Xon/Xoff"_s, u"--direct"_s, lab(1), u"--json"_s});
    QVERIFY2(run.status == 0, qPrintable(run.describe()));
    QCOMPARE(run.json().value(u"outcome").toString(), u"Gravação completa"_s);
    // Only that board heard anything, and only over TCP.
    const auto received = sim.linesWhere(BoardSimProcess::match(u"recv"_s));
    // Exactly two messages, both to board 1 over TCP; the second is taken as the SETT and parsed.
    QCOMPARE(received.size(), 2);
    for (const SimLine &line : received) {
        QCOMPARE(line.value(u"board").toString(), lab(1));
        QCOMPARE(line.value(u"transport").toString(), u"tcp"_s);
    }
    const auto sent = BoardConfig::fromBytes(BoardSimProcess::bytes(received.at(1)).sliced(4));
    QVERIFY(sent);
    QCOMPARE(sent->u16(F::ServerPort), std::uint16_t(4444));
    // Flow=Xon/Xoff is stored as byte value 1 and ServerPort as a 16-bit value.
    QCOMPARE(sent->byte(F::Flow), std::uint8_t(1));
}

void TestVorlaneLab::unconfirmedWrite()
{
    // The board's confirmation comes after the window's 1000 ms: no confirmation.
    BoardSimProcess sim;
    // The 1600 ms delay also slows the board's search reply, so --wait 2500 is given for the board
    // to be found at all.
    QVERIFY2(sim.start(boards({u"0:delay=1600"_s})), qPrintable(sim.errorString()));
    const VorlaneRun run = runVorlane(
        {u"write"_s, lab(0), u"--set"_s, u"Port=4002"_s, u"--wait"_s, u"2500"_s, u"--json"_s});
    // Status 5 reports an unconfirmed write, though the board did receive the SETT.
    QCOMPARE(run.status, 5);
    QVERIFY2(run.err.contains(u"Falha ao gravar"_s), qPrintable(run.err));
    QCOMPARE(run.json().value(u"outcome").toString(), u"Falha ao gravar"_s);
    QVERIFY(sim.waitForLog(BoardSimProcess::match(u"recv"_s, u"SETT"_s)));
}

void TestVorlaneLab::portTaken()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start(boards({u"0"_s})), qPrintable(sim.errorString()));
    // Bound as the window binds it.
    SessionState session;
    // A ConfigLink bound the same way holds the UDP port for the whole loop.
    ConfigLink window(session);
    QVERIFY(window.bindUdp());
    // A search and a write both exit with status 7 and name port 5001.
    for (const QStringList &arguments :
         {QStringList{u"search"_s}, QStringList{u"write"_s, lab(0), u"--set"_s, u"Port=1"_s}}) {
        const VorlaneRun run = runVorlane(arguments);
        QCOMPARE(run.status, 7);
        QVERIFY2(run.err.contains(u"porta UDP 5001 já está em uso"_s), qPrintable(run.err));
    }
    QTest::qWait(200);
    // With the port taken, neither command may reach a board.
    QCOMPARE(received(sim), 0);
}

void TestVorlaneLab::ping_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a part of standard output
    QTest::addColumn<QString>("err"); // a part of standard error
    // These two rows share arguments; each checks a different part of standard output.
    QTest::newRow("a board that answers")
        << QStringList{lab(0), u"-c"_s, u"2"_s} << 0
        << u"Pingando %1 com 32 bytes de dados: \n\nResposta de %1 : bytes=32 time<= "_s.arg(lab(0))
        << QString();
    QTest::newRow("summary of two answered echoes")
        << QStringList{lab(0), u"-c"_s, u"2"_s} << 0
        << u"\n\nPacotes: Enviados = 2, Recebidos = 2, Perdidos = 0\n"_s << QString();
    // Status 4 when the echo goes unanswered.
    QTest::newRow("nobody there") << QStringList{u"10.77.9.9"_s, u"-c"_s, u"1"_s} << 4
                                  << u"Request Timed Out\n"_s << QString();
    // Address and count errors exit with status 2 and, as ping() checks, leave standard output
    // empty.
    QTest::newRow("three parts") << QStringList{u"10.77.0"_s} << 2 << QString()
                                 << u"Por favor digite um endereço IP correto.  ex: 192.168.11.3"_s;
    QTest::newRow("a part above 255") << QStringList{u"10.77.0.256"_s} << 2 << QString()
                                      << u"Por favor digite um endereço de IP correto."_s;
    QTest::newRow("bad count") << QStringList{lab(0), u"-c"_s, u"0"_s} << 2 << QString()
                               << u"-c: esperado um número de 1 a 1000"_s;
}

void TestVorlaneLab::ping()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const VorlaneRun run = runVorlane(QStringList{u"ping"_s} + arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    if (status == 2)
        QVERIFY(run.out.isEmpty());
}

void TestVorlaneLab::help_data()
{
    QTest::addColumn<QString>("command");
    // One row per command, so each usage text is checked separately and against the top-level
    // overview.
    for (const char *command : {"search", "show", "export", "write", "firmware", "ping", "watch"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void TestVorlaneLab::help()
{
    QFETCH(QString, command);
    const VorlaneRun run = runVorlane({command, u"--help"_s});
    QCOMPARE(run.status, 0);
    // Each command's usage starts with "Uso: vorlane", its name and a space, and lists -h, --help.
    QVERIFY2(run.out.startsWith(u"Uso: vorlane "_s + command + u' '), qPrintable(run.out));
    QVERIFY(run.out.contains(u"-h, --help"_s));
    const VorlaneRun overview = runVorlane({u"--help"_s});
    QCOMPARE(overview.status, 0);
    // The top-level overview lists each command on its own line, indented two spaces and padded to
    // ten characters.
    QVERIFY(overview.out.contains(u"\n  "_s + command.leftJustified(10)));
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestVorlaneLab)
#include "tst_vorlane_lab.moc"
