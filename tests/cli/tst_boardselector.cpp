// How a BOARD named on the command line is read and matched against the boards that
// answered: a MAC in either case and separator, or the IP that a board reports.

#include "cli/BoardSelector.h"

#include <QTest>

using namespace vorlane;
using namespace vorlane::cli;
using namespace Qt::StringLiterals;

namespace {

// Builds a board whose MAC ends in last, at ip: board(0x0C, {10, 77, 0, 12}) gives
// 02:1A:0B:C4:00:0C reporting 10.77.0.12.
BoardConfig board(std::uint8_t last, Ipv4Bytes ip)
{
    BoardConfig r;
    r.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, last});
    r.setAddress(BoardConfig::Field::IP, ip);
    return r;
}

} // namespace

class TestBoardSelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
};

void TestBoardSelector::lookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The problem column is empty when a board is found and also when parsing fails.
    QTest::addColumn<int>("found"); // the board's last MAC byte, 0 for none
    QTest::addColumn<QString>("problem");
    QTest::newRow("MAC") << u"02:1A:0B:C4:00:0B"_s << true << 0x0B << QString();
    QTest::newRow("MAC in lower case with dashes")
        << u"02-1a-0b-c4-00-0c"_s << true << 0x0C << QString();
    // The zeros are read as decimal: the expected match is 0x0C, the board at 10.77.0.12.
    QTest::newRow("IP with leading zeros") << u"010.077.000.012"_s << true << 0x0C << QString();
    QTest::newRow("unknown MAC") << u"02:1A:0B:C4:00:99"_s << true << 0
                                 << u"Nenhum Vorlane respondeu como 02:1A:0B:C4:00:99."_s;
    QTest::newRow("IP of two boards") << u"10.77.0.11"_s << true << 0
                                      << u"2 Vorlanes informam o IP 10.77.0.11 "
                                         "(02:1A:0B:C4:00:0B, 02:1A:0B:C4:00:0D); indique o MAC."_s;
    // The last three rows are rejected while parsing, so findBoard is never reached for them.
    QTest::newRow("MAC of five bytes") << u"02:1A:0B:C4:00"_s << false << 0 << QString();
    QTest::newRow("address of three parts") << u"10.77.0"_s << false << 0 << QString();
    QTest::newRow("host name") << u"board.example"_s << false << 0 << QString();
}

void TestBoardSelector::lookup()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, found);
    QFETCH(QString, problem);
    const auto selector = BoardSelector::parse(text);
    QCOMPARE(selector.has_value(), valid);
    if (!selector)
        return;
    // The table's boards share one address on purpose: .11 belongs to two boards, and .12 to one.
    const QList<BoardConfig> boards{board(0x0B, {10, 77, 0, 11}), board(0x0C, {10, 77, 0, 12}),
                                    board(0x0D, {10, 77, 0, 11})};
    const BoardLookup lookup = findBoard(boards, *selector);
    QCOMPARE(lookup.problem, problem);
    QCOMPARE(lookup.board.has_value(), found != 0);
    // A found board is identified by its last MAC byte alone, since the other five are the same on
    // every board here.
    if (lookup.board)
        QCOMPARE(int(lookup.board->mac()[5]), found);
}

QTEST_GUILESS_MAIN(TestBoardSelector)
#include "tst_boardselector.moc"
