// The echo as every system builds it (ICMP sockets or the ping helper on Linux, the system's
// ICMP service on Windows), blocking and from the event loop, against the lab's hosts: the
// same outcomes everywhere. Hosts and routes as for tst_pinglab (see CMakeLists.txt).

#include "LabGuard.h"
#include "ping/EchoRequest.h"
#include "ping/IcmpEcho.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace vorlane;

namespace {

// Runs one EchoRequest under a local QEventLoop and returns the reply carried by finished, or
// nothing if no reply arrives within EchoTimeoutMs plus 5000 ms.
std::optional<EchoReply> echoFromEventLoop(const QString &address)
{
    EchoRequest echo;
    std::optional<EchoReply> reply;
    QEventLoop loop;
    QObject::connect(&echo, &EchoRequest::finished, &loop, [&](const EchoReply &r) {
        reply = r;
        loop.quit();
    });
    echo.start(address);
    // finished never comes from inside start.
    if (reply)
        return std::nullopt;
    // Guard timer: if finished never comes, the loop still quits and reply stays empty.
    QTimer::singleShot(EchoTimeoutMs + 5000, &loop, &QEventLoop::quit);
    loop.exec();
    return reply;
}

} // namespace

class TestSystemEchoLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void outcome_data();
    void outcome();
};

void TestSystemEchoLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
}

// Each case is added twice, first blocking and then from the event loop, giving rows such as
// "blocking, peer answers".
void TestSystemEchoLab::outcome_data()
{
    QTest::addColumn<bool>("eventLoop");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    // Bounds of the time the echo takes, in milliseconds.
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");
    // Each case gives the address, the status it must produce and the allowed time range; the
    // quiet host must take at least 900 ms.
    const struct
    {
        const char *name;
        const char *address;
        int status;
        int atLeastMs;
        int atMostMs;
    } cases[] = {
        {"peer answers", "10.77.1.2", EchoStatusSuccess, 0, 500},
        {"leading zeros are decimal", "010.077.001.002", EchoStatusSuccess, 0, 500},
        {"router: unreachable route", "10.99.1.1", 11003, 0, 900},
        {"router2: no route", "10.99.3.1", 11002, 0, 900},
        {"routers: loop", "10.99.4.1", 11013, 0, 900},
        {"quiet host", "10.77.1.5", EchoStatusTimedOut, 900, 3000},
        {"no address", "10.77.1.300", EchoStatusNotSent, 0, 500},
        {"any address", "0.0.0.0", EchoStatusNotSent, 0, 500},
        {"limited broadcast", "255.255.255.255", EchoStatusNotSent, 0, 500},
    };
    for (const bool eventLoop : {false, true}) {
        for (const auto &c : cases)
            QTest::addRow("%s, %s", eventLoop ? "event loop" : "blocking", c.name)
                << eventLoop << QString::fromLatin1(c.address) << c.status << c.atLeastMs
                << c.atMostMs;
    }
}

void TestSystemEchoLab::outcome()
{
    QFETCH(bool, eventLoop);
    QFETCH(QString, address);
    QFETCH(int, status);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    // The clock covers the whole call, including setting up the event loop, so the bounds apply to
    // either path.
    QElapsedTimer clock;
    clock.start();
    EchoReply reply;
    if (eventLoop) {
        const std::optional<EchoReply> waited = echoFromEventLoop(address);
        QVERIFY(waited);
        reply = *waited;
    } else {
        const std::int32_t returned = SendEcho(address, reply);
        // A blocking SendEcho must return the same status it stores in the reply.
        QCOMPARE(returned, reply.status);
    }
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(reply.status, status);
    // On failure the elapsed milliseconds are printed.
    QVERIFY2(elapsed >= atLeastMs && elapsed <= atMostMs, qPrintable(QString::number(elapsed)));
    // A successful echo must report TTL 64 and a round trip under 500 ms.
    if (status == EchoStatusSuccess) {
        QCOMPARE(reply.ttl, 64);
        QVERIFY(reply.roundTripMs < 500);
    }
}

QTEST_GUILESS_MAIN(TestSystemEchoLab)
#include "tst_systemecho_lab.moc"
