// The board collection and the procedures that fill, update and clear it with the rows.

#include "FakeBoardRows.h"
#include "discovery/BoardDiscovery.h"

#include <QTest>

using namespace vorlane;
using vorlane::test::FakeBoardRows;

namespace {

// Records differ by the MAC's last byte, which makes the row key, and by the server domain, which
// tells which answer a stored record came from.
BoardConfig boardRecord(std::uint8_t lastMacByte, const QByteArray &domain = "first")
{
    BoardConfig record;
    record.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, lastMacByte});
    record.setTextBytes(BoardConfig::Field::ServerDomain, BoardConfig::ServerDomainWidth, domain);
    return record;
}

} // namespace

class TestBoardDiscovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void collection();
    void addsInAnswerOrder();
    void duplicateKeepsFirstRecord();
    void firstRowTakenOnce();
    void removeClearsListNotEditor();
    void removeBeforeAnySearch();
    void updateOnlyForMatchingMac_data();
    void updateOnlyForMatchingMac();
    void storedCopiesAreIndependent();
    void floodPastTheRowLimitLeavesNothingStored();

private:
    SessionState m_session;
    FakeBoardRows m_rows;
    std::unique_ptr<BoardDiscovery> m_discovery;
};

void TestBoardDiscovery::init()
{
    // The old discovery goes first, because the new one is built over the replaced session and
    // rows.
    m_discovery.reset();
    m_session = SessionState();
    m_rows = FakeBoardRows();
    m_discovery = std::make_unique<BoardDiscovery>(m_session, m_rows);
}

void TestBoardDiscovery::collection()
{
    BoardCollection c;
    // Keys keep insertion order, not sorted order, and adding a key that is already there is
    // refused.
    QVERIFY(c.add(QStringLiteral("B"), boardRecord(2)));
    QVERIFY(c.add(QStringLiteral("A"), boardRecord(1)));
    QVERIFY(!c.add(QStringLiteral("B"), boardRecord(3)));
    QCOMPARE(c.keys(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(c.value(QStringLiteral("B"))->mac()[5], std::uint8_t{2});
    QVERIFY(!c.value(QStringLiteral("C")));
    QVERIFY(c.remove(QStringLiteral("B")));
    QVERIFY(!c.remove(QStringLiteral("B")));
    QCOMPARE(c.count(), 1);
    // A re-added key goes to the end, after A.
    QVERIFY(c.add(QStringLiteral("B"), boardRecord(4))); // the key is free again
    QCOMPARE(c.keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

void TestBoardDiscovery::addsInAnswerOrder()
{
    // Each search starts with BoardRemove, which also sets the next row index to 1.
    m_discovery->BoardRemove();
    for (const std::uint8_t last : {std::uint8_t{0x30}, std::uint8_t{0x10}, std::uint8_t{0x20}})
        m_discovery->BoardAdd(boardRecord(last));
    const QStringList expected{QStringLiteral("02:1A:0B:C4:00:30"),
                               QStringLiteral("02:1A:0B:C4:00:10"),
                               QStringLiteral("02:1A:0B:C4:00:20")};
    QCOMPARE(m_rows.keys, expected);
    // Rows take indexes 1, 2 and 3 in answer order, not MAC order.
    QCOMPARE(m_rows.indexes, (QList<int>{1, 2, 3}));
    QCOMPARE(m_discovery->collection().keys(), expected);
    QCOMPARE(m_session.nextRowIndex, std::int16_t{4});
}

void TestBoardDiscovery::duplicateKeepsFirstRecord()
{
    m_discovery->BoardRemove();
    m_discovery->BoardAdd(boardRecord(1, "first answer"));
    m_discovery->BoardAdd(boardRecord(2));
    // A repeated MAC is ignored: it adds no row and takes no index step, and the first answer's
    // record stays.
    m_discovery->BoardAdd(boardRecord(1, "second answer"));
    QCOMPARE(m_rows.rowCount(), 2);
    QCOMPARE(m_session.nextRowIndex, std::int16_t{3});
    const auto stored = m_discovery->collection().value(QStringLiteral("02:1A:0B:C4:00:01"));
    QVERIFY(stored);
    QCOMPARE(stored->textBytes(BoardConfig::Field::ServerDomain, 32), QByteArray("first answer"));
}

void TestBoardDiscovery::firstRowTakenOnce()
{
    QStringList clicked;
    // The row-click handler runs only for the first row of a search, and here it takes that board
    // into the session.
    m_discovery->setRowClick([&](const QString &key) {
        clicked << key;
        m_discovery->TakeBoard(key);
    });
    m_discovery->BoardRemove();
    m_discovery->BoardAdd(boardRecord(7, "seven"));
    m_discovery->BoardAdd(boardRecord(8, "eight"));
    m_discovery->BoardAdd(boardRecord(9, "nine"));

    QCOMPARE(clicked, QStringList{QStringLiteral("02:1A:0B:C4:00:07")});
    // Row 1 is selected once, and the later rows do not move the selection.
    QCOMPARE(m_rows.selected, 1);
    QCOMPARE(m_rows.selections, 1);
    QVERIFY(m_session.boardSelected);
    QCOMPARE(m_session.selectedBoardKey, QStringLiteral("02:1A:0B:C4:00:07"));
    QCOMPARE(m_session.currentRecord, boardRecord(7, "seven"));

    // Without a handler of its own, the row is still taken into the session.
    init();
    m_discovery->BoardRemove();
    m_discovery->BoardAdd(boardRecord(5));
    QVERIFY(m_session.boardSelected);
    QCOMPARE(m_session.selectedBoardKey, QStringLiteral("02:1A:0B:C4:00:05"));
    QCOMPARE(m_session.currentRecord, boardRecord(5));
}

void TestBoardDiscovery::removeClearsListNotEditor()
{
    m_discovery->BoardRemove();
    m_discovery->BoardAdd(boardRecord(1));
    m_discovery->BoardAdd(boardRecord(2));
    const BoardConfig editor = m_session.currentRecord;

    // Clearing the list resets the rows, the collection and the row index, and unsets
    // boardSelected. It leaves the record and the key of the last selection.
    m_discovery->BoardRemove();
    QCOMPARE(m_rows.rowCount(), 0);
    QCOMPARE(m_discovery->collection().count(), 0);
    QCOMPARE(m_session.nextRowIndex, std::int16_t{1});
    QVERIFY(!m_session.boardSelected);
    QCOMPARE(m_session.currentRecord, editor);
    QCOMPARE(m_session.selectedBoardKey, QStringLiteral("02:1A:0B:C4:00:01"));

    // A board of the last search can be listed again, and becomes the first row.
    m_discovery->BoardAdd(boardRecord(2, "again"));
    QCOMPARE(m_rows.keys, QStringList{QStringLiteral("02:1A:0B:C4:00:02")});
    QCOMPARE(m_session.currentRecord, boardRecord(2, "again"));
}

void TestBoardDiscovery::removeBeforeAnySearch()
{
    // Before any search the index is 0, and BoardRemove is what sets it to 1.
    QCOMPARE(m_session.nextRowIndex, std::int16_t{0});
    m_discovery->BoardRemove();
    QCOMPARE(m_session.nextRowIndex, std::int16_t{1});
    QVERIFY(!m_session.boardSelected);
    // A search without answers leaves it so.
    m_discovery->BoardRemove();
    QCOMPARE(m_session.nextRowIndex, std::int16_t{1});
    QCOMPARE(m_rows.rowCount(), 0);
}

void TestBoardDiscovery::updateOnlyForMatchingMac_data()
{
    QTest::addColumn<int>("replyMacByte");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("same MAC") << 2 << true;
    QTest::newRow("other board's MAC") << 1 << false;
    QTest::newRow("unknown MAC") << 0x7F << false;
}

void TestBoardDiscovery::updateOnlyForMatchingMac()
{
    QFETCH(int, replyMacByte);
    QFETCH(bool, confirmed);

    m_discovery->BoardRemove();
    m_discovery->BoardAdd(boardRecord(1, "one"));
    m_discovery->BoardAdd(boardRecord(2, "two as listed"));
    // Board 02 becomes the selected board, and its record goes into the session.
    QVERIFY(m_discovery->TakeBoard(QStringLiteral("02:1A:0B:C4:00:02")));
    // The user edits the record and writes it.
    m_session.currentRecord.setTextBytes(BoardConfig::Field::ServerDomain, 32, "two as written");
    m_session.operationState = OperationState::Writing;
    const BoardConfig written = m_session.currentRecord;

    // The board confirms with a record of its own; only its MAC counts.
    m_discovery->BoardUpdate(boardRecord(static_cast<std::uint8_t>(replyMacByte), "as echoed"));

    const auto stored = m_discovery->collection().value(QStringLiteral("02:1A:0B:C4:00:02"));
    QVERIFY(stored);
    // On a match the stored record becomes the one written from the session, not the echoed reply.
    // On a mismatch the listed record and the Writing state both stay.
    QCOMPARE(*stored, confirmed ? written : boardRecord(2, "two as listed"));
    QCOMPARE(m_session.operationState.value(),
             confirmed ? OperationState::WriteDone : OperationState::Writing);
    QCOMPARE(*m_discovery->collection().value(QStringLiteral("02:1A:0B:C4:00:01")),
             boardRecord(1, "one"));
    // The rows are not touched.
    QCOMPARE(m_rows.keys, (QStringList{QStringLiteral("02:1A:0B:C4:00:01"),
                                       QStringLiteral("02:1A:0B:C4:00:02")}));
    QCOMPARE(m_discovery->collection().count(), 2);
}

void TestBoardDiscovery::storedCopiesAreIndependent()
{
    m_discovery->BoardRemove();
    BoardConfig answer = boardRecord(3, "as answered");
    m_discovery->BoardAdd(answer);
    // Changing the local answer after BoardAdd must not reach the stored copy.
    answer.setByte(BoardConfig::Field::DChar, 0x99);
    // The editor's record is a copy too.
    m_session.currentRecord.setTextBytes(BoardConfig::Field::ServerDomain, 32, "edited");
    QCOMPARE(*m_discovery->collection().value(QStringLiteral("02:1A:0B:C4:00:03")),
             boardRecord(3, "as answered"));

    // The record stored by a confirmed write does not follow later edits.
    m_session.operationState = OperationState::Writing;
    // A reply with board 03's MAC confirms the write and stores the session's record, whose domain
    // is "edited".
    m_discovery->BoardUpdate(boardRecord(3));
    QCOMPARE(m_session.operationState.value(), OperationState::WriteDone);
    m_session.currentRecord.setTextBytes(BoardConfig::Field::ServerDomain, 32, "edited later");
    QCOMPARE(m_discovery->collection()
                 .value(QStringLiteral("02:1A:0B:C4:00:03"))
                 ->textBytes(BoardConfig::Field::ServerDomain, 32),
             QByteArray("edited"));
}

void TestBoardDiscovery::floodPastTheRowLimitLeavesNothingStored()
{
    // Answers with ever new MACs (and IPs), more than the row index counts.
    const auto flooded = [](int n, const QByteArray &domain = "flood") {
        // n is spread over the MAC's last three bytes and the IP's, so each n gives a different
        // board.
        BoardConfig record = boardRecord(0, domain);
        const auto byte = [n](int shift) {
            return static_cast<std::uint8_t>(n >> shift);
        };
        record.setMac({0x02, 0xF1, 0x00, byte(16), byte(8), byte(0)});
        record.setAddress(BoardConfig::Field::IP, {10, byte(16), byte(8), byte(0)});
        return record;
    };
    // INT16_MAX is 32767, so 32867 answers are sent, 100 more than the row index can count.
    constexpr int Flood = INT16_MAX + 100;
    m_discovery->BoardRemove();
    for (int n = 0; n < Flood; ++n)
        m_discovery->BoardAdd(flooded(n));
    QCOMPARE(m_discovery->collection().count(), Flood);
    // Every answer is stored, yet the row index stops at 32767 instead of wrapping.
    QCOMPARE(m_session.nextRowIndex, std::int16_t{INT16_MAX});

    // The next search forgets the whole flood: a real board with a MAC from past the limit
    // is listed and stored with its own record.
    m_discovery->BoardRemove();
    QCOMPARE(m_discovery->collection().count(), 0);
    // Its MAC is that of the last flooded answer, n = 32866, but it has its own domain.
    const BoardConfig real = flooded(Flood - 1, "real");
    m_discovery->BoardAdd(real);
    QCOMPARE(m_rows.keys, QStringList{real.macText()});
    // value_or gives an empty record if the key is missing, so a lost record fails the comparison
    // instead of being dereferenced.
    QCOMPARE(m_discovery->collection().value(real.macText()).value_or(BoardConfig()), real);
    QCOMPARE(m_session.currentRecord, real);
}

QTEST_GUILESS_MAIN(TestBoardDiscovery)
#include "tst_boarddiscovery.moc"
