// What a board's replies make of a record written to it: the SETC that confirms it, the
// search reply that verifies it, and the outcome when the wait ends first.

#include "commission/WriteVerification.h"

#include <QTest>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

using F = BoardConfig::Field;

enum Reply
{
    Holding,     // the board, holding the record sent
    OtherBoard,  // another MAC, holding the same record
    OtherFields, // the board, with another IP and Port
    OwnConnect,  // the board, with Connect set as boards set it themselves
};

BoardConfig sentRecord()
{
    BoardConfig record;
    record.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, 0x0B});
    record.setAddress(F::IP, {10, 77, 0, 21});
    record.setU16(F::Port, 1001);
    return record;
}

BoardConfig reply(Reply kind)
{
    BoardConfig record = sentRecord();
    switch (kind) {
    case Holding:
        break;
    case OtherBoard:
        record.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, 0x0C});
        break;
    case OtherFields:
        record.setAddress(F::IP, {10, 77, 0, 12});
        record.setU16(F::Port, 2001);
        break;
    case OwnConnect:
        record.setByte(F::Connect, 1);
        break;
    }
    return record;
}

} // namespace

class TestWriteVerification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void confirms_data();
    void confirms();
    void verifies_data();
    void verifies();
};

void TestWriteVerification::confirms_data()
{
    QTest::addColumn<int>("setc");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("the record sent") << int(Holding) << true;
    QTest::newRow("another board's") << int(OtherBoard) << false;
    QTest::newRow("a stale record") << int(OtherFields) << false;
    QTest::newRow("Connect set by the board") << int(OwnConnect) << true;
}

void TestWriteVerification::confirms()
{
    QFETCH(int, setc);
    QFETCH(bool, confirmed);
    QCOMPARE(WriteVerification(sentRecord()).confirms(reply(Reply(setc))), confirmed);
}

void TestWriteVerification::verifies_data()
{
    QTest::addColumn<QList<int>>("replies");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QString>("failure"); // the outcome when the wait ends unverified
    const QString silent = u"Não respondeu após a gravação"_s;
    QTest::newRow("silent") << QList<int>{} << false << silent;
    QTest::newRow("only another board answers") << QList<int>{OtherBoard} << false << silent;
    QTest::newRow("another configuration")
        << QList<int>{OtherFields} << false
        << u"Confirmou, mas informa outra configuração: IP, Port"_s;
    QTest::newRow("the record") << QList<int>{Holding} << true << QString();
    QTest::newRow("Connect set by the board") << QList<int>{OwnConnect} << true << QString();
    QTest::newRow("another configuration, then the record")
        << QList<int>{OtherBoard, OtherFields, Holding} << true << QString();
}

void TestWriteVerification::verifies()
{
    QFETCH(QList<int>, replies);
    QFETCH(bool, verified);
    QFETCH(QString, failure);
    WriteVerification verification(sentRecord());
    bool last = false;
    for (const int kind : replies)
        last = verification.verifies(reply(Reply(kind)));
    QCOMPARE(last, verified);
    if (!verified)
        QCOMPARE(verification.failure().text(), failure);
}

QTEST_GUILESS_MAIN(TestWriteVerification)
#include "tst_writeverification.moc"
