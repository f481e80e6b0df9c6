// Real ICMP in the test lab. Hosts (see CMakeLists.txt): peer answers echoes, quiet
// ignores them, router and router2 forward parts of 10.99.0.0/16 into unreachable,
// prohibited, missing and looping routes; the lab itself has local unreachable and prohibit
// routes. Each echo case runs twice: once on the unprivileged datagram socket (the group
// admitted by ping_group_range, CAP_NET_RAW dropped) and once on the raw socket
// (ping_group_range admitting nobody). With neither, echoes go through the ping helper.
#include "LabGuard.h"
#include "ping/EchoRequest.h"
#include "ping/IcmpEcho.h"
#include "ping/PingHelper.h"
#include "ping/PingWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace vorlane;

namespace {

const QByteArray PingGroupRangePath = "/proc/sys/net/ipv4/ping_group_range";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // Unbuffered: a value the kernel refuses fails the write itself.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
           file.write(content) == content.size();
}

// Whether net.ipv4.ping_group_range admits our group to ICMP datagram sockets.
bool groupAdmitted()
{
    const QList<QByteArray> range =
        readFile(QString::fromLatin1(PingGroupRangePath)).simplified().split(' ');
    if (range.size() != 2)
        return false;
    const qint64 group = ::getegid();
    return range[0].toLongLong() <= group && group <= range[1].toLongLong();
}

QString hostIp(const char *name)
{
    return qEnvironmentVariable((QByteArray("LAB_HOST_") + name + "_IP").constData());
}

// Takes CAP_NET_RAW out of this thread's effective set for its lifetime.
class WithoutNetRaw
{
public:
    WithoutNetRaw()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_ok = ::syscall(SYS_capget, &m_header, m_saved.data()) == 0;
        auto reduced = m_saved;
        reduced[CAP_TO_INDEX(CAP_NET_RAW)].effective &= ~CAP_TO_MASK(CAP_NET_RAW);
        m_ok = m_ok && ::syscall(SYS_capset, &m_header, reduced.data()) == 0;
    }
    ~WithoutNetRaw() { ::syscall(SYS_capset, &m_header, m_saved.data()); }
    WithoutNetRaw(const WithoutNetRaw &) = delete;
    WithoutNetRaw &operator=(const WithoutNetRaw &) = delete;
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> m_saved{};
    bool m_ok = false;
};

// Programs that this thread starts get no capability from running as root (SECBIT_NOROOT),
// as for an ordinary user: the ping helper then has only what its file grants it.
class ChildrenWithoutRootCaps
{
public:
    ChildrenWithoutRootCaps()
        : m_saved(::prctl(PR_GET_SECUREBITS, 0, 0, 0, 0))
    {
        m_ok = m_saved >= 0 &&
               ::prctl(PR_SET_SECUREBITS, static_cast<unsigned long>(m_saved) | SECBIT_NOROOT, 0, 0,
                       0) == 0;
    }
    ~ChildrenWithoutRootCaps()
    {
        if (m_ok)
            ::prctl(PR_SET_SECUREBITS, static_cast<unsigned long>(m_saved), 0, 0, 0);
    }
    ChildrenWithoutRootCaps(const ChildrenWithoutRootCaps &) = delete;
    ChildrenWithoutRootCaps &operator=(const ChildrenWithoutRootCaps &) = delete;
    bool ok() const { return m_ok; }

private:
    int m_saved;
    bool m_ok = false;
};

// Which ICMP socket the echo service can open: the datagram socket (our group admitted,
// no CAP_NET_RAW, so the raw socket cannot be the one used) or only the raw socket (no group
// admitted). Inside a user namespace (an unprivileged lab) only our own group can be named,
// so once admitted it cannot be shut out again: closed() then reports false.
class EchoPath
{
public:
    explicit EchoPath(bool datagram)
    {
        const QByteArray group = QByteArray::number(::getegid());
        writeFile(QString::fromLatin1(PingGroupRangePath),
                  datagram ? group + ' ' + group + '\n' : QByteArray("1 0\n"));
        m_ok = groupAdmitted() == datagram;
        if (datagram) {
            m_withoutRaw.emplace();
            m_ok = m_ok && m_withoutRaw->ok();
        }
    }
    bool ok() const { return m_ok; }

private:
    std::optional<WithoutNetRaw> m_withoutRaw;
    bool m_ok = false;
};

#define VORLANE_ECHO_PATH(datagram)                                                                \
    const EchoPath path(datagram);                                                                 \
    if (!path.ok() && !(datagram))                                                                 \
        QSKIP("ping_group_range cannot be closed again inside a user namespace");                  \
    QVERIFY(path.ok())

// The same echo through EchoRequest, waited for in an event loop; nothing when finished came
// from inside start, or not at all.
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
    if (reply)
        return std::nullopt;
    QTimer::singleShot(HelperWaitMs + 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return reply;
}

// A raw ICMP socket inside a lab host's namespace: it sees every ICMP message that reaches
// the host, and sends as the host.
int rawSocketInHost(const char *name)
{
    const QByteArray pid = qgetenv((QByteArray("LAB_HOST_") + name + "_PID").constData());
    const int own = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int host = ::open(("/proc/" + pid + "/ns/net").constData(), O_RDONLY | O_CLOEXEC);
    int fd = -1;
    if (own >= 0 && host >= 0 && ::setns(host, CLONE_NEWNET) == 0) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (::setns(own, CLONE_NEWNET) != 0)
            qFatal("cannot return to the lab's namespace");
    }
    if (own >= 0)
        ::close(own);
    if (host >= 0)
        ::close(host);
    return fd;
}

// Reads ICMP messages (with IP header) until one satisfies accept or the time is up.
QByteArray receiveIcmp(int fd, int timeoutMs, const std::function<bool(const QByteArray &)> &accept)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = timeoutMs - static_cast<int>(clock.elapsed());
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, left) <= 0)
            return {};
        QByteArray packet(2048, '\0');
        const ssize_t size = ::recv(fd, packet.data(), static_cast<size_t>(packet.size()), 0);
        if (size <= 0)
            continue;
        packet.truncate(size);
        if (accept(packet))
            return packet;
    }
}

quint16 read16(const QByteArray &bytes, qsizetype at)
{
    return static_cast<quint16>((static_cast<uchar>(bytes[at]) << 8) |
                                static_cast<uchar>(bytes[at + 1]));
}

void write16(QByteArray &bytes, qsizetype at, quint16 value)
{
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value & 0xff);
}

quint16 checksum(const QByteArray &bytes)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        sum += read16(bytes, i);
    if (bytes.size() % 2)
        sum += static_cast<quint32>(static_cast<uchar>(bytes.back()) << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<quint16>(~sum & 0xffff);
}

// An ICMP message with its checksum filled in.
QByteArray icmpMessage(quint8 type, quint8 code, QByteArray body)
{
    QByteArray message(4, '\0');
    message[0] = static_cast<char>(type);
    message[1] = static_cast<char>(code);
    message += body;
    write16(message, 2, checksum(message));
    return message;
}

void sendFromHost(int fd, const QString &to, const QByteArray &message)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, to.toLatin1().constData(), &address.sin_addr);
    ::sendto(fd, message.constData(), static_cast<size_t>(message.size()), 0,
             reinterpret_cast<const sockaddr *>(&address), sizeof(address));
}

bool isRequestFromTool(const QByteArray &packet)
{
    const qsizetype ip = (static_cast<uchar>(packet[0]) & 0x0f) * 4;
    return packet.size() >= ip + 8 && static_cast<uchar>(packet[ip]) == 8;
}

} // namespace

class TestPingLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void noIcmpSocket();
    void echoAnswered_data();
    void echoAnswered();
    void icmpErrors_data();
    void icmpErrors();
    void icmpErrorsFromEventLoop_data();
    void icmpErrorsFromEventLoop();
    void quietHost_data();
    void quietHost();
    void absentHostTimesOut();
    void refusedWithoutSending_data();
    void refusedWithoutSending();
    void helperEcho_data();
    void helperEcho();
    void helperRefusesArguments_data();
    void helperRefusesArguments();
    void helperKeepsNoCapability();
    void pingWindowRealRun();

private:
    void addPaths(const char *name, const std::function<void(QTestData &)> &columns);
    QByteArray m_savedGroupRange;
};

void TestPingLab::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    QVERIFY(!hostIp("PEER").isEmpty());
    QVERIFY(!hostIp("QUIET").isEmpty());
    m_savedGroupRange = readFile(QString::fromLatin1(PingGroupRangePath));
    QVERIFY(!m_savedGroupRange.isEmpty());
}

void TestPingLab::cleanupTestCase()
{
    if (!m_savedGroupRange.isEmpty())
        writeFile(QString::fromLatin1(PingGroupRangePath), m_savedGroupRange);
}

void TestPingLab::addPaths(const char *name, const std::function<void(QTestData &)> &columns)
{
    for (const bool datagram : {true, false}) {
        QTestData &row = QTest::addRow("%s %s", datagram ? "datagram" : "raw", name) << datagram;
        columns(row);
    }
}

void TestPingLab::echoAnswered_data()
{
    QTest::addColumn<bool>("datagram");
    QTest::addColumn<QString>("address");
    const QString peer = hostIp("PEER");
    addPaths("peer", [&](QTestData &row) { row << peer; });
    // Decimal, not octal: 10.77.1.2 (the peer).
    addPaths("peer, leading zeros",
             [](QTestData &row) { row << QStringLiteral("010.077.001.002"); });
    addPaths("own address", [](QTestData &row) { row << QStringLiteral("10.77.0.1"); });
}

void TestPingLab::echoAnswered()
{
    QFETCH(bool, datagram);
    QFETCH(QString, address);
    VORLANE_ECHO_PATH(datagram);
    EchoReply reply;
    QCOMPARE(SendEcho(address, reply), 0);
    QCOMPARE(reply.status, 0);
    QCOMPARE(reply.ttl, 64);
    QVERIFY(reply.roundTripMs < 200);
    QCOMPARE(EchoStatusText(reply.status), QStringLiteral("Success!"));

    const std::optional<EchoReply> waited = echoFromEventLoop(address);
    QVERIFY(waited);
    QCOMPARE(waited->status, 0);
    QCOMPARE(waited->ttl, 64);
    QVERIFY(waited->roundTripMs < 200);
}

void TestPingLab::icmpErrors_data()
{
    QTest::addColumn<bool>("datagram");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    const auto add = [this](const char *name, const char *address, int status, const char *text) {
        addPaths(name, [&](QTestData &row) {
            row << QString::fromLatin1(address) << status << QString::fromLatin1(text);
        });
    };
    // Sent back by a router. A router answers at most five unroutable packets from one
    // sender in a burst, so these are shared out between the two.
    add("router: unreachable route", "10.99.1.1", 11003, "Destination Host Unreachable");
    add("router: prohibited route", "10.99.2.1", 11003, "Destination Host Unreachable");
    add("router2: no route", "10.99.3.1", 11002, "Destination Net Unreachable");
    add("routers: loop", "10.99.4.1", 11013, "TimeToLive Expired Transit");
    // Refused by the lab's own routes before anything leaves.
    add("local unreachable route", "10.98.0.1", 11003, "Destination Host Unreachable");
    add("local prohibit route", "10.97.0.1", 11018, "Bad Destination");
    add("subnet broadcast", "10.77.255.255", 11018, "Bad Destination");
}

void TestPingLab::icmpErrors()
{
    QFETCH(bool, datagram);
    QFETCH(QString, address);
    QFETCH(int, status);
    QFETCH(QString, text);
    VORLANE_ECHO_PATH(datagram);
    EchoReply reply;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SendEcho(address, reply), status);
    // The error itself, not the time-out.
    QVERIFY(clock.elapsed() < 500);
    QCOMPARE(reply.status, status);
    QCOMPARE(EchoStatusText(reply.status), text);
}

void TestPingLab::icmpErrorsFromEventLoop_data()
{
    QTest::addColumn<bool>("datagram");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    // One error from a router (on the datagram socket's error queue), one refused locally.
    addPaths("router2: no route",
             [](QTestData &row) { row << QStringLiteral("10.99.3.1") << 11002; });
    addPaths("local prohibit route",
             [](QTestData &row) { row << QStringLiteral("10.97.0.1") << 11018; });
}

void TestPingLab::icmpErrorsFromEventLoop()
{
    QFETCH(bool, datagram);
    QFETCH(QString, address);
    QFETCH(int, status);
    VORLANE_ECHO_PATH(datagram);
    // A router rate-limits its errors to one peer, and on a loaded machine one of them now
    // and then never comes: silence is tried again, after the router's one-second refill.
    // Every other outcome counts at once.
    std::optional<EchoReply> waited;
    qint64 elapsed = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            QTest::qWait(1100);
        QElapsedTimer clock;
        clock.start();
        waited = echoFromEventLoop(address);
        elapsed = clock.elapsed();
        if (!waited || waited->status != EchoStatusTimedOut)
            break;
    }
    QVERIFY(waited);
    QCOMPARE(waited->status, status);
    QVERIFY(elapsed < 500);
}

void TestPingLab::quietHost_data()
{
    QTest::addColumn<bool>("datagram");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("status");
    // The quiet host ignores echoes; instead it sends back ICMP of its own once it has seen
    // the request.
    addPaths("stray ICMP only", [](QTestData &row) { row << QStringLiteral("stray") << 11010; });
    addPaths("matching reply", [](QTestData &row) { row << QStringLiteral("reply") << 0; });
    addPaths("matching error", [](QTestData &row) { row << QStringLiteral("error") << 11003; });
}

void TestPingLab::quietHost()
{
    QFETCH(bool, datagram);
    QFETCH(QString, answer);
    QFETCH(int, status);
    // Opened before the datagram path takes CAP_NET_RAW away.
    const int quiet = rawSocketInHost("QUIET");
    QVERIFY(quiet >= 0);
    VORLANE_ECHO_PATH(datagram);
    const QString tool = qEnvironmentVariable("LAB_TOOL_IP");

    QByteArray request;
    std::thread host([&] {
        request = receiveIcmp(quiet, 1500, isRequestFromTool);
        if (request.isEmpty())
            return;
        const qsizetype ip = (static_cast<uchar>(request[0]) & 0x0f) * 4;
        const quint16 id = read16(request, ip + 4);
        const quint16 seq = read16(request, ip + 6);
        const QByteArray data = request.mid(ip + 8);
        const auto echoReply = [&](quint16 replyId, quint16 replySeq) {
            QByteArray body(4, '\0');
            write16(body, 0, replyId);
            write16(body, 2, replySeq);
            return icmpMessage(0, 0, body + data);
        };
        // Host unreachable, quoting the request's IP header and first 8 bytes.
        const auto unreachable = [&](quint16 quotedSeq) {
            QByteArray quoted = request.left(ip + 8);
            write16(quoted, ip + 6, quotedSeq);
            return icmpMessage(3, 1, QByteArray(4, '\0') + quoted);
        };
        if (answer == u"reply") {
            sendFromHost(quiet, tool, echoReply(id, seq));
        } else if (answer == u"error") {
            sendFromHost(quiet, tool, unreachable(seq));
        } else {
            sendFromHost(quiet, tool, echoReply(id, static_cast<quint16>(seq + 1)));
            sendFromHost(quiet, tool, echoReply(static_cast<quint16>(id ^ 0x5a5a), seq));
            sendFromHost(quiet, tool, unreachable(static_cast<quint16>(seq + 1)));
            sendFromHost(quiet, tool, icmpMessage(13, 0, QByteArray(16, '\1'))); // timestamp
        }
    });
    EchoReply reply;
    QElapsedTimer clock;
    clock.start();
    const std::int32_t result = SendEcho(hostIp("QUIET"), reply);
    const qint64 elapsed = clock.elapsed();
    host.join();
    // Exactly one request, carrying the 32 bytes of data and no IP options.
    const bool another = !receiveIcmp(quiet, 100, isRequestFromTool).isEmpty();
    ::close(quiet);

    QCOMPARE(result, status);
    QCOMPARE(reply.status, status);
    if (status == EchoStatusTimedOut) {
        QVERIFY2(elapsed >= 990 && elapsed < 1300, QByteArray::number(elapsed).constData());
        QCOMPARE(EchoStatusText(reply.status), QStringLiteral("Request Timed Out"));
    } else {
        QVERIFY(elapsed < 500);
    }
    if (status == EchoStatusSuccess)
        QCOMPARE(reply.ttl, 64);

    QCOMPARE(request.size(), 20 + 8 + 32);
    QCOMPARE(static_cast<uchar>(request[0]), 0x45);
    QCOMPARE(read16(request, 2), 60);
    QCOMPARE(static_cast<uchar>(request[9]), IPPROTO_ICMP);
    const QByteArray icmp = request.mid(20);
    QCOMPARE(static_cast<uchar>(icmp[0]), 8);
    QCOMPARE(static_cast<uchar>(icmp[1]), 0);
    QCOMPARE(checksum(icmp), 0);
    QCOMPARE(icmp.mid(8), QByteArray("hello,kalvor ping test program!!"));
    QVERIFY(!another);
}

void TestPingLab::absentHostTimesOut()
{
    // No host holds this address on the lab's link: its neighbour lookup is still going
    // when the time runs out.
    EchoReply reply;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SendEcho(QStringLiteral("10.77.200.200"), reply), EchoStatusTimedOut);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 990 && elapsed < 1300, QByteArray::number(elapsed).constData());
    QCOMPARE(EchoStatusText(reply.status), QStringLiteral("Request Timed Out"));
}

void TestPingLab::refusedWithoutSending_data()
{
    QTest::addColumn<QString>("address");
    for (const char *text : {"0.0.0.0", "255.255.255.255", "000.0.00.0", "255.255.255.0255",
                             "1.2.3", "1.2.3.4.5", "256.1.1.1", "10.77.1.2.", "", " 10.77.1.2"})
        QTest::addRow("'%s'", text) << QString::fromLatin1(text);
}

void TestPingLab::refusedWithoutSending()
{
    QFETCH(QString, address);
    // A broadcast would reach the quiet host on the lab's link too.
    const int quiet = rawSocketInHost("QUIET");
    QVERIFY(quiet >= 0);
    EchoReply reply;
    reply.status = 0;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SendEcho(address, reply), EchoStatusNotSent);
    QVERIFY(clock.elapsed() < 100);
    QCOMPARE(reply.status, EchoStatusNotSent);
    QCOMPARE(EchoStatusText(reply.status), QStringLiteral("Unknown Response"));
    const bool arrived = !receiveIcmp(quiet, 100, isRequestFromTool).isEmpty();
    ::close(quiet);
    QVERIFY(!arrived);
}

void TestPingLab::noIcmpSocket()
{
    // Neither kind of ICMP socket can be opened: our group is not admitted (as in a fresh
    // namespace; this runs first) and CAP_NET_RAW is gone; nor can the helper, which has no
    // file capability in the build tree.
    VORLANE_ECHO_PATH(false);
    const WithoutNetRaw withoutRaw;
    QVERIFY(withoutRaw.ok());
    const ChildrenWithoutRootCaps childrenWithoutCaps;
    QVERIFY(childrenWithoutCaps.ok());
    EchoReply reply;
    QCOMPARE(SendEcho(hostIp("PEER"), reply), EchoStatusNotSent);
    QCOMPARE(EchoStatusText(reply.status), QStringLiteral("Unknown Response"));
}

void TestPingLab::helperEcho_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    QTest::addRow("reply") << hostIp("PEER") << 0;
    QTest::addRow("reply, leading zeros") << QStringLiteral("010.077.001.002") << 0;
    QTest::addRow("local prohibit route") << QStringLiteral("10.97.0.1") << 11018;
    QTest::addRow("no answer") << hostIp("QUIET") << EchoStatusTimedOut;
}

void TestPingLab::helperEcho()
{
    QFETCH(QString, address);
    QFETCH(int, status);
    // Neither socket in this process: the echo goes through the helper, which as a child of
    // root gets its capability as the installed one gets it from its file.
    VORLANE_ECHO_PATH(false);
    const WithoutNetRaw withoutRaw;
    QVERIFY(withoutRaw.ok());
    // Where the installed tool finds it, relative to this program, and not in the build.
    QCOMPARE(PingHelperPath(),
             QDir::cleanPath(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/" VORLANE_LIBEXEC_FROM_BIN "/vorlane-ping-helper")));
    EchoReply reply;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SendEcho(address, reply), status);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(reply.status, status);
    if (status == EchoStatusSuccess) {
        QCOMPARE(reply.ttl, 64);
        QVERIFY(reply.roundTripMs < 200);
    }
    if (status == EchoStatusTimedOut)
        QVERIFY2(elapsed >= 990 && elapsed < 1500, QByteArray::number(elapsed).constData());
    else
        QVERIFY(elapsed < 500);

    // The helper through its process's signals.
    const std::optional<EchoReply> waited = echoFromEventLoop(address);
    QVERIFY(waited);
    QCOMPARE(waited->status, status);
    if (status == EchoStatusSuccess)
        QCOMPARE(waited->ttl, 64);
}

void TestPingLab::helperRefusesArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addRow("none") << QStringList();
    QTest::addRow("two addresses") << QStringList{hostIp("QUIET"), hostIp("QUIET")};
    for (const char *text : {"", "010.77.1.5", "10.77.1", "10.77.1.5.", "10.77.1.5 ", " 10.77.1.5",
                             "10.77.1.+5", "10.77.1.-5", "10.77.1.0x5", "10.77.1.256",
                             "10.77.1.1005", "0.0.0.0", "255.255.255.255", "10.77.1.5/16"})
        QTest::addRow("'%s'", text) << QStringList{QString::fromLatin1(text)};
}

void TestPingLab::helperRefusesArguments()
{
    QFETCH(QStringList, arguments);
    const int quiet = rawSocketInHost("QUIET");
    QVERIFY(quiet >= 0);
    QProcess helper;
    helper.start(PingHelperPath(), arguments);
    QVERIFY(helper.waitForFinished(5000));
    const bool arrived = !receiveIcmp(quiet, 100, isRequestFromTool).isEmpty();
    ::close(quiet);
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 2);
    QCOMPARE(helper.readAllStandardOutput(), QByteArray());
    QVERIFY(!arrived);
}

void TestPingLab::helperKeepsNoCapability()
{
    // While it waits for the quiet host's reply the helper holds its socket but no
    // capability, and cannot gain one back.
    QProcess helper;
    helper.start(PingHelperPath(), {hostIp("QUIET")});
    QVERIFY(helper.waitForStarted(5000));
    QTest::qWait(300);
    const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(helper.processId()));
    QVERIFY(helper.waitForFinished(5000));
    for (const char *line :
         {"\nCapPrm:\t0000000000000000\n", "\nCapEff:\t0000000000000000\n",
          "\nCapInh:\t0000000000000000\n", "\nCapAmb:\t0000000000000000\n", "\nNoNewPrivs:\t1\n"})
        QVERIFY2(status.contains(line), status.constData());
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(helper.readAllStandardOutput(), QByteArray("status=11010 time=0 ttl=0\n"));
}

void TestPingLab::pingWindowRealRun()
{
    // One whole run of the window against a host that answers: about five seconds.
    PingWindow window;
    window.show();
    const QString peer = hostIp("PEER");
    window.findChild<QLineEdit *>(QStringLiteral("txtIpAddr"))->setText(peer);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnPing")), Qt::LeftButton);
    const QString line = QStringLiteral("Resposta de ") + QRegularExpression::escape(peer) +
                         QStringLiteral(" : bytes=32 time<= [1-9][0-9]*ms TTL=64\r\n");
    const QRegularExpression transcript(
        QStringLiteral("\\APingando ") + QRegularExpression::escape(peer) +
        QStringLiteral(" com 32 bytes de dados: \r\n\r\n") + line + line + line + line + line +
        QStringLiteral("\r\nPacotes: Enviados = 5, Recebidos = 5, Perdidos = 0\\z"));
    QVERIFY2(transcript.match(window.transcript()).hasMatch(), qPrintable(window.transcript()));
}

QTEST_MAIN(TestPingLab)
#include "tst_pinglab.moc"
