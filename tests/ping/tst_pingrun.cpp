// The ping window's run and the echo service's pure parts, without sockets: the run gets
// a recording view and injected echo and pause calls.
#include "net/DottedAddress.h"
#include "ping/IcmpEcho.h"
#include "ping/PingRun.h"

#include <QTest>
#include <array>
#include <optional>
#include <vector>

using namespace vorlane;

namespace {

// Ends both wrong-address messages: the two line breaks put a blank line between the message and
// the sample address.
const QString Example = QStringLiteral("\r\n\r\nex: 192.168.11.3");

// Stands in for the window that RunPing drives. It records what is shown and asked, and writes
// enable, disable and events calls into the same log as FakeEchoes, so one list gives the order of
// view calls against echoes and pauses. log must be set before a run, because setInputEnabled and
// letEventsRun dereference it without a check.
class RecordingView : public PingView
{
public:
    QString address;
    QString transcript;
    QStringList *log = nullptr;
    bool inputEnabled = true;
    int focusCount = 0;
    // Holds the argument of the latest focusAddress call only; focusCount tells whether there was
    // one.
    bool selectedAll = false;
    // Answers of letEventsRun, one per call; true once they run out.
    std::vector<bool> eventAnswers;

    QString addressText() const override { return address; }
    void setTranscript(const QString &text) override { transcript = text; }
    void focusAddress(bool selectAll) override
    {
        ++focusCount;
        selectedAll = selectAll;
    }
    void setInputEnabled(bool enabled) override
    {
        inputEnabled = enabled;
        *log << (enabled ? QStringLiteral("enable") : QStringLiteral("disable"));
    }
    // Hands out the scripted answers in order, then true for every later call.
    // windowClosedDuringRun uses a false answer to stand for the window being closed mid-run.
    bool letEventsRun() override
    {
        *log << QStringLiteral("events");
        if (m_calls < eventAnswers.size())
            return eventAnswers[m_calls++];
        return true;
    }

private:
    // Counts only the calls that took a scripted answer, so it stops at eventAnswers.size().
    std::size_t m_calls = 0;
};

// Echo results handed out in order; each call is logged with the address it got.
struct FakeEchoes
{
    // Shared with RecordingView through its log pointer, so both sides' calls interleave in order.
    QStringList log;
    std::vector<EchoReply> replies;
    // Goes up on every echo call, even past the end of replies. windowClosedDuringRun reads it as
    // the number of echoes sent.
    std::size_t next = 0;

    // The lambdas capture this, so the FakeEchoes must outlive the RunPing call that uses them.
    // The first entry is the echo call and the second is the pause.
    PingServices services()
    {
        return {
            [this](const QString &address, EchoReply &reply) {
                log << QStringLiteral("echo ") + address;
                // Once the scripted replies run out, a default EchoReply is handed back.
                reply = next < replies.size() ? replies[next] : EchoReply{};
                ++next;
                return reply.status;
            },
            [this](int ms) { log << QStringLiteral("pause ") + QString::number(ms); },
        };
    }
};

// Arguments follow EchoReply's field order: status, round-trip milliseconds, TTL.
EchoReply reply(std::int32_t status, std::uint32_t ms = 0, std::uint8_t ttl = 0)
{
    return EchoReply{status, ms, ttl};
}

} // namespace

class TestPingRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusTexts_data();
    void statusTexts();
    void dottedAddress_data();
    void dottedAddress();
    void addressChecks_data();
    void addressChecks();
    void fullRunOfReplies();
    void failedEchoesAreCountedLost();
    void windowClosedDuringRun_data();
    void windowClosedDuringRun();
};

void TestPingRun::statusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // The unknown rows sit just outside and inside the gaps of the table. For example, 11019 and
    // 11031 fall between 11018 and 11032, and 11049 and 11051 sit on either side of 11050.
    const std::pair<int, const char *> table[] = {
        {0, "Success!"},
        {11001, "Buffer Too Small"},
        {11002, "Destination Net Unreachable"},
        {11003, "Destination Host Unreachable"},
        {11004, "Destination Protocol Unreachable"},
        {11005, "Destination Port Unreachable"},
        {11006, "No Resources"},
        {11007, "Bad Option"},
        {11008, "Hardware Error"},
        {11009, "Packet Too Big"},
        {11010, "Request Timed Out"},
        {11011, "Bad Request"},
        {11012, "Bad Route"},
        {11013, "TimeToLive Expired Transit"},
        {11014, "TimeToLive Expired Reassembly"},
        {11015, "Parameter Problem"},
        {11016, "Source Quench"},
        {11017, "Option Too Big"},
        {11018, "Bad Destination"},
        {11032, "Negotiating IPSEC"},
        {11050, "General Failure"},
        // Everything else, the not-sent status included.
        {-1, "Unknown Response"},
        {1, "Unknown Response"},
        {11000, "Unknown Response"},
        {11019, "Unknown Response"},
        {11025, "Unknown Response"},
        {11031, "Unknown Response"},
        {11033, "Unknown Response"},
        {11049, "Unknown Response"},
        {11051, "Unknown Response"},
    };
    for (const auto &[status, text] : table)
        QTest::addRow("%d", status) << status << QString::fromUtf8(text);
}

void TestPingRun::statusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QCOMPARE(EchoStatusText(status), text);
}

void TestPingRun::dottedAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("bytes");
    QTest::newRow("plain") << QStringLiteral("10.77.1.2") << true << QList<int>{10, 77, 1, 2};
    // Leading zeros are decimal, never octal.
    QTest::newRow("leading zero") << QStringLiteral("192.168.010.1") << true
                                  << QList<int>{192, 168, 10, 1};
    // A long run of leading zeros is still valid, so only the value of a part is bounded, not its
    // length.
    QTest::newRow("many zeros") << QStringLiteral("0000000000010.08.009.255") << true
                                << QList<int>{10, 8, 9, 255};
    QTest::newRow("all zero") << QStringLiteral("0.0.0.0") << true << QList<int>{0, 0, 0, 0};
    // Rejects wrong part counts, empty parts, signs, hex, surrounding or inner spaces, trailing
    // letters, an overflowing part and a non-ASCII digit.
    const char *const bad[] = {"",
                               "1.2.3",
                               "1.2.3.4.5",
                               "1.2.3.4.",
                               ".1.2.3",
                               "1..2.3",
                               "256.1.1.1",
                               "1.2.3.256",
                               "1.2.3.-4",
                               "1.2.3.+4",
                               "0x1.2.3.4",
                               " 1.2.3.4",
                               "1.2.3.4 ",
                               "1.2.3.4a",
                               "1 .2.3.4",
                               "99999999999999999999.1.1.1",
                               "1.2.3.\xef\xbc\x94"};
    for (const char *text : bad)
        QTest::addRow("bad '%s'", text) << QString::fromUtf8(text) << false << QList<int>{};
}

void TestPingRun::dottedAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QList<int>, bytes);
    const auto parsed = ParseDottedAddress(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE((QList<int>{(*parsed)[0], (*parsed)[1], (*parsed)[2], (*parsed)[3]}), bytes);
    }
}

// Three messages: empty or blank input, which does not select the text; a wrong number of parts;
// and a bad part, whose wording differs by "de IP". The last two select all of the address.
void TestPingRun::addressChecks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<bool>("selectAll");
    const QString empty = QStringLiteral("Por favor digite um endereço IP.");
    const QString count = QStringLiteral("Por favor digite um endereço IP correto. ") + Example;
    const QString part = QStringLiteral("Por favor digite um endereço de IP correto. ") + Example;
    QTest::newRow("empty") << QString() << empty << false;
    QTest::newRow("blank") << QStringLiteral(" \t  ") << empty << false;
    QTest::newRow("three parts") << QStringLiteral("10.77.1") << count << true;
    QTest::newRow("five parts") << QStringLiteral("10.77.1.2.3") << count << true;
    QTest::newRow("four and a dot") << QStringLiteral("10.77.1.2.") << count << true;
    QTest::newRow("no dot") << QStringLiteral("10") << count << true;
    // Puts 256, an empty part and a letter into each of the four places: twelve rows.
    for (int place = 0; place < 4; ++place) {
        QStringList parts = {QStringLiteral("10"), QStringLiteral("77"), QStringLiteral("1"),
                             QStringLiteral("2")};
        parts[place] = QStringLiteral("256");
        QTest::addRow("256 at %d", place) << parts.join(u'.') << part << true;
        parts[place] = QString();
        QTest::addRow("empty at %d", place) << parts.join(u'.') << part << true;
        parts[place] = QStringLiteral("x");
        QTest::addRow("letter at %d", place) << parts.join(u'.') << part << true;
    }
}

void TestPingRun::addressChecks()
{
    QFETCH(QString, address);
    QFETCH(QString, transcript);
    QFETCH(bool, selectAll);
    FakeEchoes echoes;
    RecordingView view;
    view.log = &echoes.log;
    view.address = address;
    // Pre-filled, to show that the check replaces the old transcript rather than appending to it.
    view.transcript = QStringLiteral("left from an earlier run");
    RunPing(view, echoes.services());
    QCOMPARE(view.transcript, transcript);
    QCOMPARE(view.focusCount, 1);
    QCOMPARE(view.selectedAll, selectAll);
    // Nothing is disabled, started or sent.
    QCOMPARE(echoes.log, QStringList());
}

// Round trips of 0 and 1 ms both print as "time<= 1ms", while 17 and 999 print as given. TTLs 1 to
// 255 pass through unchanged.
void TestPingRun::fullRunOfReplies()
{
    FakeEchoes echoes;
    echoes.replies = {reply(0, 0, 64), reply(0, 1, 64), reply(0, 17, 128), reply(0, 999, 1),
                      reply(0, 0, 255)};
    RecordingView view;
    view.log = &echoes.log;
    // Leading zeros pass the check by value; the address goes on as typed, trimmed.
    view.address = QStringLiteral("  192.168.010.001 ");
    RunPing(view, echoes.services());

    const QString a = QStringLiteral("192.168.010.001");
    const QString expected =
        QStringLiteral("Pingando ") + a + QStringLiteral(" com 32 bytes de dados: \r\n\r\n") +
        QStringLiteral("Resposta de ") + a + QStringLiteral(" : bytes=32 time<= 1ms TTL=64\r\n") +
        QStringLiteral("Resposta de ") + a + QStringLiteral(" : bytes=32 time<= 1ms TTL=64\r\n") +
        QStringLiteral("Resposta de ") + a + QStringLiteral(" : bytes=32 time<= 17ms TTL=128\r\n") +
        QStringLiteral("Resposta de ") + a + QStringLiteral(" : bytes=32 time<= 999ms TTL=1\r\n") +
        QStringLiteral("Resposta de ") + a + QStringLiteral(" : bytes=32 time<= 1ms TTL=255\r\n") +
        QStringLiteral("\r\nPacotes: Enviados = 5, Recebidos = 5, Perdidos = 0");
    QCOMPARE(view.transcript, expected);

    // Input is disabled first, then there is one events call while the header shows. Each of the
    // five echoes is then preceded by an events call and a one-second pause, the first echo
    // included. Input is enabled last.
    QStringList order = {QStringLiteral("disable"), QStringLiteral("events")};
    for (int i = 0; i < 5; ++i)
        order << QStringLiteral("events") << QStringLiteral("pause 1000")
              << QStringLiteral("echo ") + a;
    order << QStringLiteral("enable");
    QCOMPARE(echoes.log, order);
    QVERIFY(view.inputEnabled);
    // Zero: a run that passes the address check never moves focus.
    QCOMPARE(view.focusCount, 0);
}

// Every status other than 0 counts as lost and prints its status text alone. Here -1 and 11019
// both print "Unknown Response", so 5 sent gives 1 received and 4 lost.
void TestPingRun::failedEchoesAreCountedLost()
{
    FakeEchoes echoes;
    echoes.replies = {reply(11010), reply(0, 3, 64), reply(11003), reply(-1), reply(11019)};
    RecordingView view;
    view.log = &echoes.log;
    view.address = QStringLiteral("10.77.1.2");
    RunPing(view, echoes.services());
    QCOMPARE(view.transcript,
             QStringLiteral("Pingando 10.77.1.2 com 32 bytes de dados: \r\n\r\n"
                            "Request Timed Out\r\n"
                            "Resposta de 10.77.1.2 : bytes=32 time<= 3ms TTL=64\r\n"
                            "Destination Host Unreachable\r\n"
                            "Unknown Response\r\n"
                            "Unknown Response\r\n"
                            "\r\nPacotes: Enviados = 5, Recebidos = 1, Perdidos = 4"));
}

// closedAtLook is the index of the letEventsRun call that answers false. Call 0 follows the
// header. Call k, for k from 1 to 5, comes just before the k-th pause, so k-1 echoes have gone
// out. For example, 3 gives 2 echoes.
void TestPingRun::windowClosedDuringRun_data()
{
    QTest::addColumn<int>("closedAtLook");
    QTest::addColumn<int>("echoesSent");
    QTest::newRow("while the header shows") << 0 << 0;
    QTest::newRow("before the first pause") << 1 << 0;
    QTest::newRow("before the third pause") << 3 << 2;
    QTest::newRow("before the last pause") << 5 << 4;
}

void TestPingRun::windowClosedDuringRun()
{
    QFETCH(int, closedAtLook);
    QFETCH(int, echoesSent);
    FakeEchoes echoes;
    echoes.replies.assign(5, reply(0, 2, 64));
    RecordingView view;
    view.log = &echoes.log;
    view.address = QStringLiteral("10.77.1.2");
    // Gives closedAtLook true answers, then the single false that ends the run.
    view.eventAnswers.assign(static_cast<std::size_t>(closedAtLook), true);
    view.eventAnswers.push_back(false);
    RunPing(view, echoes.services());

    QCOMPARE(static_cast<int>(echoes.next), echoesSent);
    // Even when cut short, the run ends by enabling input again, and prints no packet summary.
    QCOMPARE(echoes.log.constLast(), QStringLiteral("enable"));
    QVERIFY(view.inputEnabled);
    QVERIFY(!view.transcript.contains(QStringLiteral("Pacotes")));
    // Only one reply line for each echo actually sent.
    QCOMPARE(view.transcript.count(QStringLiteral("Resposta de")), echoesSent);
}

// No QApplication widgets are needed, since RecordingView replaces the window.
QTEST_GUILESS_MAIN(TestPingRun)
#include "tst_pingrun.moc"
