// The range sweep against listeners of this test on 127.0.0.0/8 only: which addresses it
// asks, what counts as an answer, how many connections it keeps at once, and its stop.

#include "discovery/RangeSweep.h"
#include "protocol/Messages.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

quint32 ip(const QString &text)
{
    return QHostAddress(text).toIPv4Address();
}

BoardConfig boardAt(quint32 address)
{
    BoardConfig record;
    record.setMac({0x02, 0x00, 0x7F, 0x00, 0x00, std::uint8_t(address)});
    return record;
}

// Listens on one loopback address as a board would, or as a host that is not a board.
class FakeBoard : public QObject
{
public:
    enum Behaviour
    {
        Answers,     // IMIN with its record
        SplitAnswer, // IMIN in two segments
        Silent,      // accepts and never answers
        ShortAnswer, // 100 bytes, then closes
        WrongTag,    // SETC with a record
    };

    FakeBoard(Behaviour behaviour, const QHostAddress &address)
        : m_behaviour(behaviour)
        , m_address(address)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &FakeBoard::accept);
    }
    bool listen(quint16 port) { return m_server.listen(m_address, port); }
    quint16 port() const { return m_server.serverPort(); }

    int connections = 0;
    int open = 0;
    int mostOpen = 0;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            mostOpen = std::max(mostOpen, ++open);
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                --open;
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                if (socket->readAll() != "FIND")
                    return;
                const BoardConfig record = boardAt(m_address.toIPv4Address());
                const QByteArray imin = taggedRecord(Tag::IMIN, record);
                switch (m_behaviour) {
                case Answers:
                    socket->write(imin);
                    break;
                case SplitAnswer:
                    socket->write(imin.left(50));
                    socket->flush();
                    QTimer::singleShot(100, socket,
                                       [socket, imin] { socket->write(imin.mid(50)); });
                    break;
                case Silent:
                    break;
                case ShortAnswer:
                    socket->write(imin.left(100));
                    socket->disconnectFromHost();
                    break;
                case WrongTag:
                    socket->write(taggedRecord(Tag::SETC, record));
                    break;
                }
            });
        }
    }

    Behaviour m_behaviour;
    QHostAddress m_address;
    QTcpServer m_server;
};

using Boards = std::vector<std::unique_ptr<FakeBoard>>;
using BoardLayout = QList<std::pair<int, int>>; // last address byte, behaviour

RangeSweep::Settings settings(int inFlight, int replyTimeoutMs, quint16 port)
{
    RangeSweep::Settings s;
    s.inFlight = inFlight;
    s.replyTimeoutMs = replyTimeoutMs;
    s.port = port;
    return s;
}

// Listeners on 127.0.0.<last byte>, all on one port (the first one's, chosen by the system).
std::optional<quint16> startBoards(Boards &boards, const BoardLayout &layout)
{
    quint16 port = 0;
    for (const auto &[last, behaviour] : layout) {
        boards.push_back(std::make_unique<FakeBoard>(FakeBoard::Behaviour(behaviour),
                                                     QHostAddress(u"127.0.0.%1"_s.arg(last))));
        if (!boards.back()->listen(port))
            return std::nullopt;
        port = boards.back()->port();
    }
    return port;
}

} // namespace

class TestRangeSweep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sweep_data();
    void sweep();
    void connectionsAtOnce();
    void stop();
    void refusesWhileRunningOrEmpty();
};

void TestRangeSweep::sweep_data()
{
    QTest::addColumn<BoardLayout>("boards"); // last byte, behaviour
    QTest::addColumn<QStringList>("ranges");
    QTest::addColumn<QList<int>>("found"); // last bytes, in any order
    QTest::addColumn<int>("total");

    QTest::newRow("answers found, refused and silent addresses given up")
        << BoardLayout{{3, FakeBoard::Answers}, {7, FakeBoard::Silent}, {9, FakeBoard::Answers}}
        << QStringList{u"127.0.0.1-127.0.0.12"_s} << QList<int>{3, 9} << 12;
    QTest::newRow("a reply in two segments")
        << BoardLayout{{4, FakeBoard::SplitAnswer}} << QStringList{u"127.0.0.0/29"_s}
        << QList<int>{4} << 6;
    QTest::newRow("a short reply and a write confirmation are no answer")
        << BoardLayout{{2, FakeBoard::ShortAnswer},
                       {3, FakeBoard::WrongTag},
                       {4, FakeBoard::Answers}}
        << QStringList{u"127.0.0.2-127.0.0.4"_s} << QList<int>{4} << 3;
    QTest::newRow("overlapping ranges ask each address once")
        << BoardLayout{{5, FakeBoard::Answers}, {6, FakeBoard::Answers}}
        << QStringList{u"127.0.0.5-127.0.0.6"_s, u"127.0.0.4/31"_s, u"127.0.0.6"_s}
        << QList<int>{5, 6} << 3;
}

void TestRangeSweep::sweep()
{
    QFETCH(BoardLayout, boards);
    QFETCH(QStringList, ranges);
    QFETCH(QList<int>, found);
    QFETCH(int, total);
    Boards listeners;
    const auto port = startBoards(listeners, boards);
    QVERIFY(port);
    QList<AddressRange> parsed;
    for (const QString &text : ranges)
        parsed << std::get<AddressRange>(parseAddressRange(text));

    RangeSweep sweep;
    sweep.setSettings(settings(8, 300, *port));
    QList<int> answered;
    connect(&sweep, &RangeSweep::boardFound, this,
            [&](const BoardConfig &record, const ReplyOrigin &origin) {
                // Found at the address it was asked at, over the direct link, by a range.
                QVERIFY(origin.direct && origin.range);
                QCOMPARE(record, boardAt(origin.sender.toIPv4Address()));
                answered << int(origin.sender.toIPv4Address() & 0xFF);
            });
    QSignalSpy progress(&sweep, &RangeSweep::progress);
    QSignalSpy finished(&sweep, &RangeSweep::finished);
    QVERIFY(sweep.start(parsed));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.front().front().toBool(), false);
    QVERIFY(!sweep.isRunning());
    std::sort(answered.begin(), answered.end());
    QCOMPARE(answered, found);
    // Progress counts every address once, up to the total.
    QCOMPARE(progress.size(), total + 1);
    QCOMPARE(progress.back(), (QList<QVariant>{qint64(total), qint64(total)}));
    for (const auto &listener : listeners)
        QCOMPARE(listener->connections, 1);
}

void TestRangeSweep::connectionsAtOnce()
{
    // Twenty hosts that accept and never answer: four are asked at a time, each given up
    // after the reply time-out, and every one is asked.
    Boards listeners;
    BoardLayout layout;
    for (int last = 10; last < 30; ++last)
        layout << std::pair{last, int(FakeBoard::Silent)};
    const auto port = startBoards(listeners, layout);
    QVERIFY(port);
    RangeSweep sweep;
    sweep.setSettings(settings(4, 100, *port));
    QSignalSpy finished(&sweep, &RangeSweep::finished);
    int mostOpen = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        int open = 0;
        for (const auto &listener : listeners)
            open += listener->open;
        mostOpen = std::max(mostOpen, open);
    });
    watch.start(5);
    QVERIFY(sweep.start({{ip(u"127.0.0.10"_s), ip(u"127.0.0.29"_s)}}));
    QVERIFY(finished.wait(10000));
    QVERIFY2(mostOpen <= 4 && mostOpen >= 2, qPrintable(QString::number(mostOpen)));
    for (const auto &listener : listeners) {
        QCOMPARE(listener->connections, 1);
        QVERIFY(listener->mostOpen == 1);
    }
}

void TestRangeSweep::stop()
{
    Boards listeners;
    const auto port = startBoards(listeners, {{2, FakeBoard::Silent}, {3, FakeBoard::Answers}});
    QVERIFY(port);
    RangeSweep sweep;
    // One at a time, so that the silent host holds the sweep until it is stopped.
    sweep.setSettings(settings(1, 60000, *port));
    QSignalSpy found(&sweep, &RangeSweep::boardFound);
    QSignalSpy finished(&sweep, &RangeSweep::finished);
    QVERIFY(sweep.start({{ip(u"127.0.0.2"_s), ip(u"127.0.0.3"_s)}}));
    QTRY_COMPARE(listeners[0]->connections, 1);
    sweep.stop();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.front().front().toBool(), true);
    QVERIFY(!sweep.isRunning());
    QTRY_COMPARE(listeners[0]->open, 0);
    // Nothing more is asked after the stop.
    QTest::qWait(200);
    QCOMPARE(listeners[1]->connections, 0);
    QCOMPARE(found.size(), 0);
    QCOMPARE(finished.size(), 1);

    // A sweep stopped by a receiver of its first answer ends there too.
    RangeSweep second;
    second.setSettings(settings(1, 1000, *port));
    QSignalSpy secondFinished(&second, &RangeSweep::finished);
    connect(&second, &RangeSweep::boardFound, &second, &RangeSweep::stop);
    QVERIFY(second.start({{ip(u"127.0.0.3"_s), ip(u"127.0.0.4"_s)}}));
    QVERIFY(secondFinished.wait(5000));
    QCOMPARE(secondFinished.front().front().toBool(), true);
    QCOMPARE(second.done(), qint64(0));
}

void TestRangeSweep::refusesWhileRunningOrEmpty()
{
    RangeSweep sweep;
    QVERIFY(!sweep.start({}));
    Boards listeners;
    const auto port = startBoards(listeners, {{2, FakeBoard::Silent}});
    QVERIFY(port);
    sweep.setSettings(settings(1, 60000, *port));
    QVERIFY(sweep.start({{ip(u"127.0.0.2"_s), ip(u"127.0.0.2"_s)}}));
    QVERIFY(!sweep.start({{ip(u"127.0.0.3"_s), ip(u"127.0.0.3"_s)}}));
    QCOMPARE(sweep.total(), qint64(1));
    sweep.stop();
}

QTEST_GUILESS_MAIN(TestRangeSweep)
#include "tst_rangesweep.moc"
