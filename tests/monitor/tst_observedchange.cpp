// Whether the journal shows a change that a watch saw as this tool's, and the entry that
// keeps one that was not.

#include "config/ConfigFile.h"
#include "monitor/ObservedChange.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vorlane;
using F = BoardConfig::Field;

namespace {

BoardConfig board(quint16 port = 4001, const QByteArray &tcpPass = {}, std::uint8_t minor = 1)
{
    BoardConfig record;
    record.setMac({0x02, 0x00, 0x0A, 0x4D, 0x00, 0x0B});
    record.setAddress(F::IP, {10, 77, 0, 11});
    record.setU16(F::Port, port);
    record.setByte(F::Version, 2);
    record.setByte(F::Version + 1, minor);
    record.setTextBytes(F::TCPPass, BoardConfig::TCPPassWidth, tcpPass);
    return record;
}

// An entry of operation that sent `sent` (or none), stored secondsAgo before now.
JournalEntry entry(const QString &operation, std::optional<BoardConfig> sent, int secondsAgo)
{
    JournalEntry e = JournalEntry::create(operation);
    if (sent)
        e.setRecords(board(), *sent);
    else
        e.setRecordBefore(board());
    e.timeUtc = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo);
    return e;
}

} // namespace

class TestObservedChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void madeByTool_data();
    void madeByTool();
    void observedEntry();
};

void TestObservedChange::madeByTool_data()
{
    QTest::addColumn<QList<JournalEntry>>("entries"); // newest first
    QTest::addColumn<BoardConfig>("after");
    QTest::addColumn<bool>("made");
    const QString W = JournalEntry::Write;
    QTest::newRow("no entry") << QList<JournalEntry>{} << board(2001) << false;
    QTest::newRow("the write sent it") << QList{entry(W, board(2001), 5)} << board(2001) << true;
    QTest::newRow("an old write sent it, the value stays")
        << QList{entry(W, board(2001), 86400)} << board(2001) << true;
    QTest::newRow("the write sent another value")
        << QList{entry(W, board(2222), 5)} << board(2001) << false;
    // A hand change back after the tool's write.
    QTest::newRow("a newer observed change sent another value")
        << QList{entry(JournalEntry::Observed, board(2222), 5), entry(W, board(2001), 50)}
        << board(2001) << false;
    QTest::newRow("already observed by another watch")
        << QList{entry(JournalEntry::Observed, board(2001), 5)} << board(2001) << true;
    QTest::newRow("a firmware entry sends no record")
        << QList{entry(JournalEntry::Firmware, std::nullopt, 5)} << board(2001) << false;
    QTest::newRow("password changed by the write")
        << QList{entry(W, board(4001, "segredo"), 5)} << board(4001, "segredo") << true;
    QTest::newRow("password changed by a write long ago")
        << QList{entry(W, board(4001, "segredo"), 3600)} << board(4001, "outro") << false;
    QTest::newRow("password the write left alone")
        << QList{entry(W, board(4001), 5)} << board(4001, "segredo") << false;
    QTest::newRow("version after an upload")
        << QList{entry(JournalEntry::Firmware, std::nullopt, 5)} << board(4001, {}, 2) << true;
    QTest::newRow("version with no upload")
        << QList{entry(W, board(4001), 5)} << board(4001, {}, 2) << false;
}

void TestObservedChange::madeByTool()
{
    QFETCH(QList<JournalEntry>, entries);
    QFETCH(BoardConfig, after);
    QFETCH(bool, made);
    // The watch has seen the record before for the last 30 seconds.
    const QDateTime seen = QDateTime::currentDateTimeUtc().addSecs(-30);
    QCOMPARE(vorlane::madeByTool(entries, board(), after, seen), made);
}

void TestObservedChange::observedEntry()
{
    const JournalEntry e =
        vorlane::observedEntry(board(), board(2001, "segredo"), u"lab0 (10.77.0.1)"_s,
                               {u"Bomba 7"_s, u"Casa de máquinas"_s});
    QCOMPARE(e.operation, u"observed"_s);
    QCOMPARE(e.boardMac, u"02:00:0A:4D:00:0B"_s);
    QCOMPARE(e.userName, u"02:00:0A:4D:00:0B"_s);
    QCOMPARE(e.hostName, u"10.77.0.11"_s);
    QCOMPARE(e.tag, u"Bomba 7"_s);
    QCOMPARE(e.location, u"Casa de máquinas"_s);
    QCOMPARE(e.adapter, u"lab0 (10.77.0.1)"_s);
    QVERIFY(e.finished);
    QVERIFY(!e.verified);
    QStringList changes;
    for (const FieldChange &change : e.changes())
        changes << change.text();
    QCOMPARE(changes, (QStringList{u"Port: 4001 → 2001"_s, u"TCPPass: (alterada)"_s}));
    QVERIFY(!e.recordSent.contains(u"TCPPass"_s));
}

QTEST_GUILESS_MAIN(TestObservedChange)
#include "tst_observedchange.moc"
