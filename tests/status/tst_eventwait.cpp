// A command's wait for an event under both pacers: the blocking one goes on in the caller's
// frame, and only once every loop that an event opened during the wait has returned; the
// timer one goes on from the event loop, after the handler that ended the wait.
#include "status/EventWait.h"
#include "status/Pacer.h"

#include <QEventLoop>
#include <QStringList>
#include <QTest>
#include <QTimer>

using namespace vorlane;

class TestEventWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockingWaitReturnsAfterTheNestedLoop();
    void timerWaitGoesOnAfterTheHandler();
    void endedWaitDoesNotBlock();
};

void TestEventWait::blockingWaitReturnsAfterTheNestedLoop()
{
    BlockingPacer pacer;
    EventWait wait;
    QStringList steps;
    // An event opens a loop of its own (a box); the wait ends inside it, and the box stays
    // open a while longer.
    QTimer::singleShot(10, &wait, [&] {
        steps << QStringLiteral("box opens");
        QEventLoop box;
        QTimer::singleShot(10, &wait, [&] {
            steps << QStringLiteral("wait ends");
            wait.end();
        });
        QTimer::singleShot(200, &box, [&] {
            steps << QStringLiteral("box closes");
            box.quit();
        });
        box.exec();
    });
    const bool over = pacer.waitFor(wait, [&] { steps << QStringLiteral("next"); });
    QVERIFY(over);
    steps << QStringLiteral("caller goes on");
    QCOMPARE(steps, (QStringList{QStringLiteral("box opens"), QStringLiteral("wait ends"),
                                 QStringLiteral("box closes"), QStringLiteral("caller goes on")}));
}

void TestEventWait::timerWaitGoesOnAfterTheHandler()
{
    TimerPacer pacer;
    EventWait wait;
    QStringList steps;
    QVERIFY(!pacer.waitFor(wait, [&] { steps << QStringLiteral("next"); }));
    QTimer::singleShot(10, &wait, [&] {
        wait.end();
        wait.end();
        steps << QStringLiteral("handler over");
    });
    QTRY_COMPARE(steps, (QStringList{QStringLiteral("handler over"), QStringLiteral("next")}));
    QTest::qWait(50);
    QCOMPARE(steps.size(), 2);
}

void TestEventWait::endedWaitDoesNotBlock()
{
    EventWait wait;
    wait.end();
    BlockingPacer blocking;
    QVERIFY(blocking.waitFor(wait, [] {}));
    TimerPacer timers;
    bool next = false;
    QVERIFY(!timers.waitFor(wait, [&] { next = true; }));
    QVERIFY(!next);
    QTRY_VERIFY(next);
}

QTEST_GUILESS_MAIN(TestEventWait)
#include "tst_eventwait.moc"
