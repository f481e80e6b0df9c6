// Where a window opens on screens of every size, and how a table's columns share a width
// narrower than theirs. No display.

#include "commission/WindowFit.h"

#include <QTest>

using namespace vorlane;

class TestWindowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fittedFrame_data();
    void fittedFrame();
    void sharedWidths_data();
    void sharedWidths();
};

void TestWindowFit::fittedFrame_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("frame");

    // Both areas start at the origin, so each expected frame is in the same coordinates as its
    // owner.
    const QRect fullHd(0, 0, 1920, 1040);
    const QRect xga(0, 0, 1024, 728); // 1024x768 less a 40-pixel panel
    // The owner's centre is (700, 500), so a 1200x700 frame centred on it starts at (700 - 600,
    // 500 - 350) = (100, 150).
    QTest::newRow("fits: centred on the owner")
        << QSize(1200, 700) << QRect(300, 200, 800, 600) << fullHd << QRect(100, 150, 1200, 700);
    // Centred on the owner's centre (1700, 250) the frame would start at (1100, -100); its right
    // edge would reach 2300, past 1920, so x moves to 1920 - 1200 = 720 and y rises to 0.
    QTest::newRow("fits, owner near the right edge: moved in")
        << QSize(1200, 700) << QRect(1500, 100, 400, 300) << fullHd << QRect(720, 0, 1200, 700);
    QTest::newRow("fits, owner above the top: moved down")
        << QSize(600, 400) << QRect(100, -300, 400, 300) << fullHd << QRect(0, 0, 600, 400);
    // Only the width is cut, to 1024 at the area's left; the 600 height fits and centres on the
    // owner's centre y of 300, giving y = 0.
    QTest::newRow("wider than the screen: its width, at its left")
        << QSize(1300, 600) << QRect(0, 0, 800, 600) << xga << QRect(0, 0, 1024, 600);
    QTest::newRow("larger every way: the whole area")
        << QSize(1300, 900) << QRect(100, 100, 800, 600) << xga << xga;
    // The expected frame keeps the area's (1920, 40) offset.
    QTest::newRow("the area of a second screen, with a panel on top")
        << QSize(1300, 900) << QRect(2000, 100, 800, 600) << QRect(1920, 40, 1024, 728)
        << QRect(1920, 40, 1024, 728);
    // An empty owner centres the frame on the area: (960 - 400, 520 - 300) = (560, 220).
    QTest::newRow("no owner: centred on the area")
        << QSize(800, 600) << QRect() << fullHd << QRect(560, 220, 800, 600);
}

void TestWindowFit::fittedFrame()
{
    QFETCH(QSize, wanted);
    QFETCH(QRect, owner);
    QFETCH(QRect, available);
    QTEST(vorlane::fittedFrame(wanted, owner, available), "frame");
}

void TestWindowFit::sharedWidths_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("shared");

    QTest::newRow("they fit: unchanged")
        << QList<int>{20, 100, 200} << 400 << QList<int>{20, 100, 200};
    QTest::newRow("exactly") << QList<int>{100, 300} << 400 << QList<int>{100, 300};
    QTest::newRow("half the width: half each")
        << QList<int>{100, 200, 300} << 300 << QList<int>{50, 100, 150};
    // The 20 column keeps its width, the 100 column stops at the floor of 40, and the 1000 column
    // takes the rest: 220 - 20 - 40 = 160.
    QTest::newRow("the floors kept, the rest shared: the sum is the width")
        << QList<int>{20, 100, 1000} << 220 << QList<int>{20, 40, 160};
}

void TestWindowFit::sharedWidths()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, width);
    // The 40 is the floor in every row; only the last row reaches it.
    QTEST(vorlane::sharedWidths(widths, width, 40), "shared");
}

QTEST_GUILESS_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
