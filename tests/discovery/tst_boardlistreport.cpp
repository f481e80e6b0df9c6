// What the board list tells about its boards (details, warnings, CSV), the adapters a
// search goes out through, and how the discovery keeps the rows' notes up to date.

#include "FakeBoardRows.h"
#include "discovery/BoardDiscovery.h"
#include "discovery/BoardListReport.h"
#include "discovery/BoardSearch.h"

#include <QTest>

using namespace vorlane;
using namespace Qt::StringLiterals;
using vorlane::test::FakeBoardRows;
using F = BoardConfig::Field;

namespace {

Ipv4Bytes ipBytes(const char *text)
{
    const quint32 v = QHostAddress(QString::fromLatin1(text)).toIPv4Address();
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// Builds a reply record whose MAC ends in lastMacByte, so board(1, …) lists as
// "02:1A:0B:C4:00:01". Version bytes 2 and 1 show as "Versão: 2.1", and ClientMode 2 shows as
// "Modo: Servidor". IPMethod and Connect stay unset, which the details show as "Estático" and "Não
// Conectado".
BoardConfig board(std::uint8_t lastMacByte, const char *ip)
{
    BoardConfig r;
    r.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, lastMacByte});
    r.setAddress(F::IP, ipBytes(ip));
    r.setAddress(F::Subnet, ipBytes("255.255.255.0"));
    r.setAddress(F::GW, ipBytes("10.78.0.1"));
    r.setByte(F::Version, 2);
    r.setByte(F::Version + 1, 1);
    r.setByte(F::ClientMode, 2);
    return r;
}

// Fills in every property that searchAdapters is shown to check: up, able to broadcast, and one
// IPv4 address with its prefix. Loopback keeps its default, so the adapter qualifies unless a test
// changes one of these.
NetworkAdapter adapter(int index, const char *name, const char *ip, int prefix)
{
    NetworkAdapter a;
    a.index = index;
    a.name = QString::fromLatin1(name);
    a.up = true;
    a.canBroadcast = true;
    a.ipv4 = {{QHostAddress(QString::fromLatin1(ip)), prefix}};
    return a;
}

const NetworkAdapter Plant = adapter(3, "lab0", "10.77.0.1", 16);
const NetworkAdapter Office = adapter(4, "lab1", "10.78.0.1", 16);

// A broadcast reply, not a direct one, received on the given adapter's index from the given
// sender.
ReplyOrigin via(const NetworkAdapter &a, const char *sender)
{
    return {false, a.index, QHostAddress(QString::fromLatin1(sender))};
}

// An AdapterSource that hands back a fixed list, so SearchBoards sees the adapters a test picks
// instead of this computer's.
class FixedAdapters : public AdapterSource
{
public:
    explicit FixedAdapters(QList<NetworkAdapter> list)
        : m_list(std::move(list))
    {}
    QList<NetworkAdapter> adapters() const override { return m_list; }

private:
    QList<NetworkAdapter> m_list;
};

} // namespace

// Each private slot is one QtTest case, and a slot ending in _data supplies the rows for the slot
// of the same name.
class TestBoardListReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void adapterQualifies_data();
    void adapterQualifies();
    void failedSendDoesNotStopTheOthers();
    void searchWithoutAdapterActsAsRefusedBroadcast();
    void originOfAReply();
    void details_data();
    void details();
    void warnings_data();
    void warnings();
    void rowNotesFollowAddsAndWrites();
    void manyBoardsOnOneIp_data();
    void manyBoardsOnOneIp();
    void repeatedMac_data();
    void repeatedMac();
    void writeGoesThroughTheBoardsAdapter();
    void csvBytes();
    void rangeOrigin_data();
    void rangeOrigin();
};

// Every rejected row is Plant with a single property turned off, or a loopback adapter. A
// rejection can therefore be blamed on that one property.
void TestBoardListReport::adapterQualifies_data()
{
    QTest::addColumn<NetworkAdapter>("candidate");
    QTest::addColumn<bool>("used");
    NetworkAdapter down = Plant;
    down.up = false;
    NetworkAdapter loop = adapter(1, "lo", "127.0.0.1", 8);
    loop.loopback = true;
    NetworkAdapter pointToPoint = Plant;
    pointToPoint.canBroadcast = false;
    NetworkAdapter noIpv4 = Plant;
    noIpv4.ipv4.clear();
    QTest::newRow("up, broadcast, IPv4") << Plant << true;
    QTest::newRow("down") << down << false;
    QTest::newRow("loopback") << loop << false;
    QTest::newRow("cannot broadcast (VPN tunnel)") << pointToPoint << false;
    QTest::newRow("no IPv4 address") << noIpv4 << false;
}

void TestBoardListReport::adapterQualifies()
{
    QFETCH(NetworkAdapter, candidate);
    QFETCH(bool, used);
    // Office always qualifies and is passed first. The result has two entries only when the
    // candidate is kept, and the check on first() shows that the input order is preserved.
    const QList<NetworkAdapter> chosen = searchAdapters({Office, candidate});
    QCOMPARE(chosen.size(), used ? 2 : 1);
    QCOMPARE(chosen.first().index, Office.index);
}

void TestBoardListReport::failedSendDoesNotStopTheOthers()
{
    QList<int> tried;
    // The callback stands in for the send on one adapter index and reports success. Plant's send
    // fails, yet Office is still tried, and only the one success is counted.
    const int sent = sendThroughEach({Plant, Office}, [&](int index) {
        tried << index;
        return index == Office.index;
    });
    QCOMPARE(tried, (QList<int>{Plant.index, Office.index}));
    QCOMPARE(sent, 1);
}

void TestBoardListReport::searchWithoutAdapterActsAsRefusedBroadcast()
{
    SessionState session;
    FakeBoardRows rows;
    BoardDiscovery discovery(session, rows);
    ConfigLink link(session);
    // A row already listed before the search lets the test show that the search clears the list
    // even when it cannot send.
    discovery.BoardAdd(board(1, "10.77.0.20"), via(Plant, "10.77.0.20"));
    NetworkAdapter down = Office;
    down.up = false;
    bool shown = false;
    // Loopback and a down adapter are the only ones offered, so no adapter qualifies. The callback
    // must not run, and the session must still enter Searching with zero rows, just as after a
    // refused broadcast.
    SearchBoards(
        session, discovery, link, {}, [&] { shown = true; },
        FixedAdapters({adapter(1, "lo", "127.0.0.1", 8), down}));
    QVERIFY(!shown);
    QCOMPARE(session.operationState.value(), OperationState::Searching);
    QCOMPARE(rows.rowCount(), 0);
}

void TestBoardListReport::originOfAReply()
{
    // On its own adapter; from this computer's own address (in on loopback): the searched
    // adapter whose network holds the sender; from nowhere known: no adapter.
    QCOMPARE(boardOrigin(via(Office, "10.78.0.11"), {Plant, Office}).adapter.name,
             QStringLiteral("lab1"));
    QCOMPARE(boardOrigin({false, 1, QHostAddress(QStringLiteral("10.77.0.11"))}, {Plant, Office})
                 .adapter.name,
             QStringLiteral("lab0"));
    QVERIFY(!boardOrigin({false, 1, QHostAddress(QStringLiteral("192.168.9.9"))}, {Plant})
                 .hasAdapter());
    // A direct reply never gets an adapter, even when its sender sits on Plant's network.
    QVERIFY(
        !boardOrigin({true, 0, QHostAddress(QStringLiteral("10.77.0.11"))}, {Plant}).hasAdapter());
    // An adapter with two addresses is named by the one on the sender's network.
    NetworkAdapter twoNets = Plant;
    twoNets.ipv4.append({QHostAddress(QStringLiteral("192.168.1.5")), 24});
    QCOMPARE(adapterText(boardOrigin(via(twoNets, "192.168.1.77"), {twoNets})),
             QStringLiteral("lab0 (192.168.1.5)"));
}

// Every row expects the same four address and version lines, then mode, IP method and connection.
// An "Adaptador" line is expected only for a broadcast reply. Codes with no known name show as
// "desconhecido (n)", and Connect 2 counts as not connected.
void TestBoardListReport::details_data()
{
    QTest::addColumn<BoardConfig>("record");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QStringList>("lines");
    const QStringList common{QStringLiteral("IP: 10.78.0.11"),
                             QStringLiteral("Máscara: 255.255.255.0"),
                             QStringLiteral("Gateway: 10.78.0.1"), QStringLiteral("Versão: 2.1")};
    QTest::newRow("by broadcast, names the adapter")
        << board(1, "10.78.0.11") << false
        << common + QStringList{QStringLiteral("Modo: Servidor"),
                                QStringLiteral("Método IP: Estático"),
                                QStringLiteral("Não Conectado"),
                                QStringLiteral("Adaptador: lab1 (10.78.0.1)")};
    BoardConfig mixed = board(1, "10.78.0.11");
    mixed.setByte(F::ClientMode, 1);
    mixed.setByte(F::IPMethod, 2);
    mixed.setByte(F::Connect, 1);
    QTest::newRow("by direct link, no adapter")
        << mixed << true
        << common + QStringList{QStringLiteral("Modo: Misto"), QStringLiteral("Método IP: PPPoE"),
                                QStringLiteral("Conectado")};
    BoardConfig odd = board(1, "10.78.0.11");
    odd.setByte(F::ClientMode, 7);
    odd.setByte(F::IPMethod, 3);
    odd.setByte(F::Connect, 2);
    QTest::newRow("codes without a button")
        << odd << true
        << common + QStringList{QStringLiteral("Modo: desconhecido (7)"),
                                QStringLiteral("Método IP: desconhecido (3)"),
                                QStringLiteral("Não Conectado")};
}

void TestBoardListReport::details()
{
    QFETCH(BoardConfig, record);
    QFETCH(bool, direct);
    QFETCH(QStringList, lines);
    // A direct origin carries no adapter, so the expected lines for direct rows end without an
    // "Adaptador" line.
    const BoardOrigin origin =
        boardOrigin(direct ? ReplyOrigin{true, 0, QHostAddress(QStringLiteral("10.78.0.11"))}
                           : via(Office, "10.78.0.11"),
                    {Plant, Office});
    QCOMPARE(boardDetails(record, origin), lines);
}

void TestBoardListReport::warnings_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QStringList>("expected");
    const QString repeated = QStringLiteral(
        "Endereço IP repetido: o Vorlane 02:1A:0B:C4:00:09 informa o mesmo endereço.");
    const QString outside = QStringLiteral(
        "Endereço IP fora da rede do adaptador lab1 (10.78.0.1/16): só a gravação por broadcast "
        "alcança este Vorlane.");
    QTest::newRow("none") << QStringLiteral("10.78.3.4") << false << QStringList();
    QTest::newRow("IP of a board on the other network")
        << QStringLiteral("10.77.0.50") << false << QStringList{repeated, outside};
    QTest::newRow("IP of this computer, outside")
        << QStringLiteral("10.77.0.1") << false
        << QStringList{QStringLiteral("Endereço IP igual ao deste computador."), outside};
    QTest::newRow("IP of this computer, on the adapter")
        << QStringLiteral("10.78.0.1") << false
        << QStringList{QStringLiteral("Endereço IP igual ao deste computador.")};
    // With no adapter there is no network to be outside of, so a direct reply never gets the
    // outside warning.
    QTest::newRow("outside, found by direct link: no adapter to be outside of")
        << QStringLiteral("192.168.0.5") << true << QStringList();
    QTest::newRow("repeated, found by direct link")
        << QStringLiteral("10.77.0.50") << true << QStringList{repeated};
}

void TestBoardListReport::warnings()
{
    QFETCH(QString, ip);
    QFETCH(bool, direct);
    QFETCH(QStringList, expected);
    const QList<NetworkAdapter> all{Plant, Office};
    const ListedBoard other{QStringLiteral("02:1A:0B:C4:00:09"), board(9, "10.77.0.50"),
                            boardOrigin(via(Plant, "10.77.0.50"), all)};
    const ListedBoard tested{
        QStringLiteral("02:1A:0B:C4:00:01"), board(1, qPrintable(ip)),
        boardOrigin(direct ? ReplyOrigin{true, 0, QHostAddress(QStringLiteral("10.78.0.11"))}
                           : via(Office, "10.78.0.11"),
                    all)};
    // The result holds one warning list per board, in input order, so index 1 is the tested board.
    // localAddresses(all) supplies this computer's addresses for the this-computer check.
    const QList<QStringList> found = listWarnings({other, tested}, localAddresses(all));
    QCOMPARE(found.value(1), expected);
    // The warning is mutual: the other board names this one.
    QCOMPARE(found.value(0).size(), ip == QLatin1String("10.77.0.50") ? 1 : 0);
}

// A row's notes are its tooltip and its warned flag in FakeBoardRows. They must change whenever
// any board's add or write changes the warnings of another board.
void TestBoardListReport::rowNotesFollowAddsAndWrites()
{
    SessionState session;
    FakeBoardRows rows;
    BoardDiscovery discovery(session, rows);
    discovery.setSearchAdapters({Plant, Office}, localAddresses({Plant, Office}));
    const QString a = QStringLiteral("02:1A:0B:C4:00:01");
    const QString b = QStringLiteral("02:1A:0B:C4:00:02");
    discovery.BoardAdd(board(1, "10.77.0.20"), via(Plant, "10.77.0.20"));
    QVERIFY(!rows.warned.value(a));
    QVERIFY(rows.toolTip(a).endsWith(QStringLiteral("\nAdaptador: lab0 (10.77.0.1)")));
    // A second board reporting the same IP, on the other adapter: both rows warn.
    discovery.BoardAdd(board(2, "10.77.0.20"), via(Office, "10.78.0.12"));
    QVERIFY(rows.warned.value(a));
    QVERIFY(rows.toolTip(a).contains(b));
    QVERIFY(rows.toolTip(b).contains(a));
    QCOMPARE(discovery.warnings(b).size(), 2); // repeated, and outside lab1's network

    // A confirmed write of another IP to b clears the repetition on both rows.
    session.currentRecord = board(2, "10.78.0.12");
    session.selectedBoardKey = b;
    session.operationState = OperationState::Writing;
    discovery.BoardUpdate(board(2, "10.77.0.20"));
    QCOMPARE(session.operationState.value(), OperationState::WriteDone);
    QVERIFY(!rows.warned.value(a));
    QVERIFY(!rows.warned.value(b));
    QVERIFY(rows.toolTip(b).startsWith(QStringLiteral("IP: 10.78.0.12\n")));
    // The fake rows must hold exactly the tooltip the discovery computes, with no extra or stale
    // lines.
    QCOMPARE(rows.toolTip(b), discovery.toolTip(b));
}

void TestBoardListReport::manyBoardsOnOneIp_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("three") << 3;
    QTest::newRow("two hundred") << 200;
}

void TestBoardListReport::manyBoardsOnOneIp()
{
    QFETCH(int, count);
    SessionState session;
    FakeBoardRows rows;
    BoardDiscovery discovery(session, rows);
    discovery.setSearchAdapters({Plant}, localAddresses({Plant}));
    // Clears any earlier list so that the counts below start from an empty discovery.
    discovery.BoardRemove();
    const auto macOf = [](int n) {
        return board(std::uint8_t(n), "10.77.0.20").macText();
    };
    // With count boards on one IP, each board sees count - 1 others. For example, 3 boards give
    // "outros 2 Vorlanes".
    const QString line = QStringLiteral("Endereço IP repetido: outros %1 Vorlanes informam o "
                                        "mesmo endereço.")
                             .arg(count - 1);
    // Warning-image calls total count + 1. Board 1 is drawn once without a warning, board 2
    // redraws itself and board 1, and each later board redraws only itself: 1 + 2 + (count - 2).
    for (int n = 1; n <= count; ++n) {
        const int callsBefore = rows.warningCalls;
        discovery.BoardAdd(board(std::uint8_t(n), "10.77.0.20"), via(Plant, "10.77.0.20"));
        // The rows' images change for the new board and, when it is the second, the first.
        QVERIFY(rows.warningCalls - callsBefore <= 2);
    }
    QCOMPARE(rows.rowCount(), count);
    QCOMPARE(rows.warningCalls, count + 1);
    const QList<ListedBoard> listed = discovery.listedBoards();
    const QList<QStringList> all = listWarnings(listed, localAddresses({Plant}));
    for (int n = 1; n <= count; ++n) {
        const QString key = macOf(n);
        QCOMPARE(discovery.warnings(key), QStringList{line});
        QCOMPARE(all.value(n - 1), QStringList{line});
        QVERIFY(rows.warned.value(key));
        QCOMPARE(rows.toolTip(key), discovery.toolTip(key));
        QVERIFY(rows.toolTip(key).endsWith(QLatin1Char('\n') + line));
    }
    // The CSV: the header and one short line per board.
    const QByteArray csv = discovery.listCsv();
    // The CSV has one CRLF for the header and one per board. The size bound shows that each row
    // carries the short counted warning rather than a list of every other MAC.
    QCOMPARE(csv.count("\r\n"), count + 1);
    QVERIFY(csv.size() < (count + 1) * 200);
    QVERIFY(csv.contains(";" + line.toUtf8() + "\r\n"));

    // A confirmed write of another IP to the last board: the others count one fewer.
    session.currentRecord = board(std::uint8_t(count), "10.77.0.99");
    session.selectedBoardKey = macOf(count);
    session.operationState = OperationState::Writing;
    discovery.BoardUpdate(board(std::uint8_t(count), "10.77.0.20"));
    QCOMPARE(session.operationState.value(), OperationState::WriteDone);
    QVERIFY(discovery.warnings(macOf(count)).isEmpty());
    QVERIFY(!rows.warned.value(macOf(count)));
    const QStringList left =
        count == 3 ? QStringList{QStringLiteral("Endereço IP repetido: o Vorlane %1 informa o "
                                                "mesmo endereço.")
                                     .arg(macOf(2))}
                   : QStringList{QStringLiteral("Endereço IP repetido: outros %1 Vorlanes "
                                                "informam o mesmo endereço.")
                                     .arg(count - 2)};
    QCOMPARE(discovery.warnings(macOf(1)), left);
}

// Each answer pairs a sender with an index into the two records. The expected board count is the
// number of distinct pairs. In the last row the pairs (20, 0), (21, 0) and (20, 1) give 3.
void TestBoardListReport::repeatedMac_data()
{
    // Answers with one MAC: the address each came from and which of two records it carried.
    QTest::addColumn<QStringList>("senders");
    QTest::addColumn<QList<int>>("records");
    QTest::addColumn<int>("boards");
    QTest::newRow("one board answering twice")
        << QStringList{u"10.77.0.20"_s, u"10.77.0.20"_s} << QList<int>{0, 0} << 1;
    QTest::newRow("two addresses, one record")
        << QStringList{u"10.77.0.20"_s, u"10.77.0.21"_s} << QList<int>{0, 0} << 2;
    QTest::newRow("one address, two records")
        << QStringList{u"10.77.0.20"_s, u"10.77.0.20"_s} << QList<int>{0, 1} << 2;
    QTest::newRow("three boards, each answering twice")
        << QStringList{u"10.77.0.20"_s, u"10.77.0.21"_s, u"10.77.0.20"_s,
                       u"10.77.0.21"_s, u"10.77.0.20"_s, u"10.77.0.20"_s}
        << QList<int>{0, 0, 0, 0, 1, 1} << 3;
}

// One row per MAC; a MAC that answers from another address or with another record warns
// in the tooltip, the row's image, the list's warnings and the CSV.
void TestBoardListReport::repeatedMac()
{
    QFETCH(QStringList, senders);
    QFETCH(QList<int>, records);
    QFETCH(int, boards);
    SessionState session;
    FakeBoardRows rows;
    BoardDiscovery discovery(session, rows);
    discovery.setSearchAdapters({Plant}, localAddresses({Plant}));
    discovery.BoardRemove();
    // Differs from the first record only in its port, so a second record from the same address
    // counts as another board.
    BoardConfig other = board(1, "10.77.0.20");
    other.setU16(F::Port, 4002);
    const QList<BoardConfig> variants{board(1, "10.77.0.20"), other};
    for (qsizetype i = 0; i < senders.size(); ++i)
        discovery.BoardAdd(variants[records[i]], via(Plant, qPrintable(senders[i])));
    // A second MAC confirms that the repeated-MAC warning stays on its own row.
    discovery.BoardAdd(board(2, "10.77.0.30"), via(Plant, "10.77.0.30"));

    const QString key = u"02:1A:0B:C4:00:01"_s;
    // Rows are keyed by MAC, appear in the order of first answer, and each MAC is listed once
    // however often it answers.
    QCOMPARE(rows.keys, (QStringList{key, u"02:1A:0B:C4:00:02"_s}));
    QCOMPARE(discovery.boardsReportingMac(key), qsizetype(boards));
    // The listed record is the one from the MAC's first answer.
    QVERIFY(discovery.collection().value(key) == variants[records[0]]);
    const QStringList expected =
        boards > 1 ? QStringList{u"MAC repetido: %1 Vorlanes respondem com este MAC."_s.arg(boards)}
                   : QStringList();
    QCOMPARE(discovery.warnings(key), expected);
    QCOMPARE(rows.warned.value(key), boards > 1);
    // The tooltip is the details of the first record joined with the warnings by boardToolTip,
    // with nothing added.
    QCOMPARE(rows.toolTip(key),
             boardToolTip(boardDetails(variants[records[0]], discovery.origin(key)), expected));
    const QList<ListedBoard> listed = discovery.listedBoards();
    QCOMPARE(listWarnings(listed, localAddresses({Plant})),
             (QList<QStringList>{expected, QStringList()}));
    const QByteArray csv = discovery.listCsv();
    QCOMPARE(csv.contains("MAC repetido"), boards > 1);
    QVERIFY(boards == 1 || csv.contains(';' + expected.value(0).toUtf8() + "\r\n"));
    QVERIFY(discovery.warnings(u"02:1A:0B:C4:00:02"_s).isEmpty());

    // The next search starts over.
    discovery.BoardRemove();
    // After BoardRemove the counts start again, so one answer means one board and no warning.
    discovery.BoardAdd(board(1, "10.77.0.20"), via(Plant, "10.77.0.20"));
    QCOMPARE(discovery.boardsReportingMac(key), qsizetype(1));
    QVERIFY(discovery.warnings(key).isEmpty());
}

void TestBoardListReport::writeGoesThroughTheBoardsAdapter()
{
    SessionState session;
    FakeBoardRows rows;
    BoardDiscovery discovery(session, rows);
    // Local addresses are left empty because this test checks only which adapter a write would
    // use.
    discovery.setSearchAdapters({Plant, Office}, {});
    discovery.BoardAdd(board(1, "10.78.0.11"), via(Office, "10.78.0.11"));
    // Selecting a board stores the index of the adapter it answered through, and a later write
    // goes out there.
    QCOMPARE(session.selectedBoardAdapter, Office.index);
    // The same board answering on the other adapter too: listed once, its first answer kept.
    discovery.BoardAdd(board(1, "10.78.0.11"), via(Plant, "10.78.0.11"));
    // The Plant answer neither adds a row nor replaces the Office origin.
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(discovery.origin(QStringLiteral("02:1A:0B:C4:00:01")).adapter.index, Office.index);
    discovery.BoardRemove();
    // A direct reply has no adapter, and the stored index becomes 0.
    discovery.BoardAdd(board(1, "10.78.0.11"), {true, 0, QHostAddress()});
    QCOMPARE(session.selectedBoardAdapter, 0);
}

// The expected bytes are a UTF-8 BOM, then ';'-separated fields and CRLF line ends. A field
// containing '"' or ';' is wrapped in quotes with its inner quotes doubled. Board 1 uses Office's
// own address and warns, and board 3 is direct, so it has empty adapter and warnings fields.
void TestBoardListReport::csvBytes()
{
    const QList<NetworkAdapter> all{Plant, Office};
    BoardConfig quoted = board(2, "10.78.0.20");
    quoted.setByte(F::IPMethod, 1);
    NetworkAdapter odd = Office;
    odd.name = QStringLiteral("Rede \"B\"; sala");
    const QList<ListedBoard> boards{
        {QStringLiteral("02:1A:0B:C4:00:01"), board(1, "10.78.0.1"),
         boardOrigin(via(Office, "10.78.0.11"), all)},
        {QStringLiteral("02:1A:0B:C4:00:02"), quoted, boardOrigin(via(odd, "10.78.0.20"), {odd})},
        {QStringLiteral("02:1A:0B:C4:00:03"), board(3, "192.168.0.9"),
         boardOrigin({true, 0, QHostAddress(QStringLiteral("192.168.0.9"))}, all)},
    };
    const QByteArray csv = boardListCsv(boards, listWarnings(boards, localAddresses(all)));
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "MAC;IP;M\xC3\xA1scara;Gateway;Vers\xC3\xA3o;Modo;M\xC3\xA9todo IP;Adaptador;Avisos\r\n"
        "02:1A:0B:C4:00:01;10.78.0.1;255.255.255.0;10.78.0.1;2.1;Servidor;Est\xC3\xA1tico;"
        "lab1 (10.78.0.1);Endere\xC3\xA7o IP igual ao deste computador.\r\n"
        "02:1A:0B:C4:00:02;10.78.0.20;255.255.255.0;10.78.0.1;2.1;Servidor;DHCP;"
        "\"Rede \"\"B\"\"; sala (10.78.0.1)\";\r\n"
        "02:1A:0B:C4:00:03;192.168.0.9;255.255.255.0;10.78.0.1;2.1;Servidor;Est\xC3\xA1tico;;\r\n";
    QCOMPARE(csv, expected);
    // Two warnings of one board are joined by " | "; an empty list is the header alone.
    const QList<ListedBoard> both{{QStringLiteral("02:1A:0B:C4:00:04"), board(4, "10.77.0.1"),
                                   boardOrigin(via(Office, "10.78.0.11"), all)}};
    QVERIFY(
        boardListCsv(both, listWarnings(both, localAddresses(all)))
            .endsWith(
                ";Endere\xC3\xA7o IP igual ao deste computador. | Endere\xC3\xA7o IP "
                "fora da rede do adaptador lab1 (10.78.0.1/16): s\xC3\xB3 a grava\xC3\xA7\xC3\xA3o "
                "por broadcast alcan\xC3\xA7\x61 este Vorlane.\r\n"));
    // An empty list yields the BOM and header line only, which is the expected text up to and
    // including its first '\n'.
    QCOMPARE(boardListCsv({}, {}), expected.left(expected.indexOf('\n') + 1));
}

// Rows list the kinds of answers from one board in order. The fourth ReplyOrigin field marks an
// answer found by a range.
void TestBoardListReport::rangeOrigin_data()
{
    QTest::addColumn<QList<int>>("answers"); // 0 broadcast, 1 typed direct, 2 range; in order
    QTest::addColumn<QString>("adapter");    // the listed board's adapter text
    QTest::addColumn<QString>("direct");     // where the direct link reaches it; empty: none
    QTest::newRow("found by a range") << QList<int>{2} << u"direto"_s << u"10.77.0.30"_s;
    QTest::newRow("over the typed address: no adapter, as before")
        << QList<int>{1} << QString() << u"10.77.0.30"_s;
    QTest::newRow("by broadcast, then by a range: listed once, as first found")
        << QList<int>{0, 2} << u"lab0 (10.77.0.1)"_s << QString();
    QTest::newRow("by a range, then by broadcast: listed once, as first found")
        << QList<int>{2, 0} << u"direto"_s << u"10.77.0.30"_s;
}

void TestBoardListReport::rangeOrigin()
{
    QFETCH(QList<int>, answers);
    QFETCH(QString, adapter);
    QFETCH(QString, direct);
    SessionState session;
    FakeBoardRows rows;
    BoardDiscovery discovery(session, rows);
    discovery.setSearchAdapters({Plant}, localAddresses({Plant}));
    const BoardConfig record = board(1, "10.77.0.30");
    const QHostAddress sender(u"10.77.0.30"_s);
    for (const int kind : answers)
        discovery.BoardAdd(record, kind == 0 ? via(Plant, "10.77.0.30")
                                             : ReplyOrigin{true, 0, sender, kind == 2});
    QCOMPARE(rows.keys, QStringList{record.macText()});
    QCOMPARE(discovery.boardsReportingMac(record.macText()), 1);
    QVERIFY(discovery.warnings(record.macText()).isEmpty());
    const BoardOrigin origin = discovery.origin(record.macText());
    // A range origin shows as "direto" and keeps a direct address, while a typed address keeps the
    // address but has no adapter text. After a broadcast first answer, the broadcast origin stays
    // with no direct address.
    QCOMPARE(adapterText(origin), adapter);
    QCOMPARE(origin.directAddress().value_or(QHostAddress()).toString(), direct);
    // When the adapter text is empty the details end with the connection line instead of an
    // "Adaptador" line.
    QCOMPARE(boardDetails(record, origin).constLast(),
             adapter.isEmpty() ? u"Não Conectado"_s : u"Adaptador: "_s + adapter);
    // The adapter text fills the CSV column just before the empty warnings field.
    QVERIFY(discovery.listCsv().contains((u";"_s + adapter + u";\r\n"_s).toUtf8()));
}

// Runs the test slots without creating any Q*Application object.
QTEST_APPLESS_MAIN(TestBoardListReport)
#include "tst_boardlistreport.moc"
