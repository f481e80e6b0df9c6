// The status window's logic without widgets or sockets: the state table of ShowMsg, the
// outcome texts, the timers and the Close button's end of an operation.
#include "protocol/Messages.h"
#include "protocol/ReplyRecognizer.h"
#include "status/IntervalTimer.h"
#include "status/OperationStatus.h"
#include "status/ProgressScale.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <limits>

using namespace vorlane;

// Each slot builds its own SessionState and OperationStatus, so no timer or state carries from one
// slot to the next; each slot ending in _data feeds the slot of the same name through QTest's
// table columns.
class TestOperationStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadResetsEverything();
    void showMsgByState_data();
    void showMsgByState();
    void outcomeText_data();
    void outcomeText();
    void timer2StepsAndStaysFull();
    void outcomeIsWordedAfterTheInterval_data();
    void outcomeIsWordedAfterTheInterval();
    void laterRepliesLeaveTheOutcomeOnShow();
    void uploadDoneWaitsThenCompletes();
    void streamEndAfterTheWholeFile_data();
    void streamEndAfterTheWholeFile();
    void closeButtonIsTheOnlyEnd();
    void lateReplyAfterCloseIsDiscarded();
    void intervalZeroNeverFires();
    void barScaling_data();
    void barScaling();
};

// A state already set before construction must not change what loading shows: the design text, a
// bar at 0 of 10 with step 0, socket errors off and all three timers neither enabled nor running,
// with timer3 alone holding a 3000 ms interval.
void TestOperationStatus::loadResetsEverything()
{
    SessionState session;
    session.operationState = OperationState::Searching;
    OperationStatus status(session);
    QCOMPARE(status.text(), QStringLiteral("Waiting ..."));
    QVERIFY(!status.isFinished());
    QCOMPARE(status.progressMaximum(), 10);
    QCOMPARE(status.progressValue(), 0);
    QCOMPARE(status.progressStep(), 0);
    QVERIFY(!status.socketErrorEnabled());
    for (const IntervalTimer *timer : {&status.timer1(), &status.timer2(), &status.timer3()})
        QVERIFY(!timer->isEnabled() && !timer->isRunning());
    QCOMPARE(status.timer1().interval(), 0);
    QCOMPARE(status.timer2().interval(), 0);
    QCOMPARE(status.timer3().interval(), 3000);
    // Loading decides nothing: the state is the command's.
    QCOMPARE(session.operationState, OperationState::Searching);
}

// The state goes in as an int column and is cast back in the test body; intervals of 0 mark the
// rows that finish at once and start no timer.
void TestOperationStatus::showMsgByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("interval1");
    QTest::addColumn<int>("interval2");

    // Idle and WriteDone finish on the spot; Searching and Writing run timer1 at 1000 ms with
    // timer2 at a tenth of that, and UploadDone runs the same ratio at 100 and 10 ms. The
    // Searching text ends in a blank that the Writing text lacks, and the exact comparison pins
    // both.
    QTest::newRow("Idle") << int(OperationState::Idle) << "Estado inválido" << true << 0 << 0;
    QTest::newRow("Searching") << int(OperationState::Searching) << "Processando ... " << false
                               << 1000 << 100;
    QTest::newRow("Writing") << int(OperationState::Writing) << "Processando ..." << false << 1000
                             << 100;
    QTest::newRow("WriteDone") << int(OperationState::WriteDone) << "Gravação completa" << true << 0
                               << 0;
    QTest::newRow("UploadDone") << int(OperationState::UploadDone) << "Aguardando ..." << false
                                << 100 << 10;
}

void TestOperationStatus::showMsgByState()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(bool, finished);
    QFETCH(int, interval1);
    QFETCH(int, interval2);

    SessionState session;
    session.operationState = static_cast<OperationState>(state);
    session.nextRowIndex = 1;
    OperationStatus status(session);
    // The spy exists before ShowMsg, so it counts only that call's emission: one for rows that
    // finish, none for the rest.
    QSignalSpy finishedSpy(&status, &OperationStatus::finishedChanged);
    status.ShowMsg();

    QCOMPARE(status.text(), text);
    QCOMPARE(status.isFinished(), finished);
    QCOMPARE(status.progressMaximum(), 10);
    QCOMPARE(status.progressValue(), 0);
    QCOMPARE(status.timer1().interval(), interval1);
    QCOMPARE(status.timer2().interval(), interval2);
    // The timers run exactly when the state is not finished, and timer3 stays off in every row.
    QCOMPARE(status.timer1().isRunning(), !finished);
    QCOMPARE(status.timer2().isRunning(), !finished);
    QVERIFY(!status.timer3().isEnabled());
    QVERIFY(!status.socketErrorEnabled());
    // ShowMsg only reads the state; the test checks that the command's value is still there
    // afterwards.
    QCOMPARE(int(session.operationState.value()), state);
    QCOMPARE(finishedSpy.count(), finished ? 1 : 0);
}

void TestOperationStatus::outcomeText_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("nextRowIndex");
    QTest::addColumn<QString>("text");

    // CloseWindow words the outcome from the state at the moment of the call; for Searching it
    // also looks at nextRowIndex, where 1 means nothing was added and 2 or 300 mean something was.
    QTest::newRow("Idle") << int(OperationState::Idle) << 1 << "Estado inválido";
    QTest::newRow("Searching, nothing added")
        << int(OperationState::Searching) << 1 << "Procura sem resultados";
    QTest::newRow("Searching, one added")
        << int(OperationState::Searching) << 2 << "Procura completa";
    QTest::newRow("Searching, many added")
        << int(OperationState::Searching) << 300 << "Procura completa";
    QTest::newRow("Writing") << int(OperationState::Writing) << 1 << "Falha ao gravar";
    QTest::newRow("WriteDone") << int(OperationState::WriteDone) << 1 << "Gravação completa";
    QTest::newRow("Uploading") << int(OperationState::Uploading) << 1
                               << "Falha ao carregar firmware";
    QTest::newRow("UploadDone") << int(OperationState::UploadDone) << 1
                                << "Carregamento de firmware completo";
    // A value cast into OperationState without a named row must read like Idle.
    QTest::newRow("never stored") << 9 << 1 << "Estado inválido";
}

void TestOperationStatus::outcomeText()
{
    QFETCH(int, state);
    QFETCH(int, nextRowIndex);
    QFETCH(QString, text);

    SessionState session;
    session.operationState = OperationState::Searching;
    OperationStatus status(session);
    // ShowMsg first, so timers are running and the test can see that CloseWindow stops both of
    // them as it finishes.
    status.ShowMsg();
    QVERIFY(status.timer1().isRunning());

    session.operationState = static_cast<OperationState>(state);
    // nextRowIndex is a 16-bit field, and every value in the table, up to 300, fits it.
    session.nextRowIndex = static_cast<std::int16_t>(nextRowIndex);
    status.CloseWindow();
    QCOMPARE(status.text(), text);
    QVERIFY(status.isFinished());
    QVERIFY(!status.timer1().isEnabled());
    QVERIFY(!status.timer2().isEnabled());
    QCOMPARE(int(session.operationState.value()), state);
}

void TestOperationStatus::timer2StepsAndStaysFull()
{
    SessionState session;
    session.operationState = OperationState::Writing;
    OperationStatus status(session);
    status.ShowMsg();
    QList<qint64> values;
    // Thirteen ticks on a bar of 10: each tick adds one until the value reaches 10, and ticks 11
    // to 13 leave it there instead of wrapping or growing past the maximum.
    for (int tick = 0; tick < 13; ++tick) {
        status.Timer2_Timer();
        values.append(status.progressValue());
    }
    QCOMPARE(values, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10}));
    QCOMPARE(status.progressStep(), 10);
    QCOMPARE(status.progressMaximum(), 10);
}

void TestOperationStatus::outcomeIsWordedAfterTheInterval_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<QString>("outcome");

    // Each row's interval is the timer1 interval that ShowMsg sets for that state; nextRowIndex of
    // 1 makes the search outcome the one without results.
    QTest::newRow("search") << int(OperationState::Searching) << 1000 << "Procura sem resultados";
    QTest::newRow("write") << int(OperationState::Writing) << 1000 << "Falha ao gravar";
    QTest::newRow("upload done") << int(OperationState::UploadDone) << 100
                                 << "Carregamento de firmware completo";
}

void TestOperationStatus::outcomeIsWordedAfterTheInterval()
{
    QFETCH(int, state);
    QFETCH(int, intervalMs);
    QFETCH(QString, outcome);

    SessionState session;
    session.operationState = static_cast<OperationState>(state);
    session.nextRowIndex = 1;
    OperationStatus status(session);
    QSignalSpy progress(&status, &OperationStatus::progressChanged);
    QElapsedTimer clock;
    clock.start();
    status.ShowMsg();
    const QString working = status.text();
    // Waiting up to three intervals leaves room for a slow machine; the lower bound below allows 5
    // ms of timer slack, so a search with 1000 ms must take at least 995 ms.
    QTRY_VERIFY_WITH_TIMEOUT(status.isFinished(), intervalMs * 3);
    const qint64 elapsed = clock.elapsed();

    QVERIFY2(elapsed >= intervalMs - 5, qPrintable(QString::number(elapsed)));
    QVERIFY(working != outcome);
    QCOMPARE(status.text(), outcome);
    // The bar stepped while it ran, and stands still once the outcome is on show.
    QVERIFY(progress.count() >= 5);
    const int stepsAtOutcome = int(progress.count());
    // A fifth of the interval is two timer2 periods, enough for a bar that still stepped to show
    // it.
    QTest::qWait(intervalMs / 5);
    QCOMPARE(progress.count(), stepsAtOutcome);
}

void TestOperationStatus::laterRepliesLeaveTheOutcomeOnShow()
{
    SessionState session;
    session.operationState = OperationState::Writing;
    OperationStatus status(session);
    status.ShowMsg();
    // A confirmation within the interval counts.
    QTimer::singleShot(300, &status,
                       [&session] { session.operationState = OperationState::WriteDone; });
    // The outcome comes from the state as it is when timer1 fires, not as it was at ShowMsg: the
    // change at 300 ms, before the 1000 ms interval ends, turns the outcome into the write
    // confirmation.
    QTRY_VERIFY_WITH_TIMEOUT(status.isFinished(), 3000);
    QCOMPARE(status.text(), QStringLiteral("Gravação completa"));

    // One that comes after the outcome changes the state, not the text.
    SessionState late;
    late.operationState = OperationState::Searching;
    late.nextRowIndex = 1;
    OperationStatus search(late);
    search.ShowMsg();
    QTRY_VERIFY_WITH_TIMEOUT(search.isFinished(), 3000);
    // Raising the count after the search finished would change the outcome had it been worded now;
    // the text must stay the one chosen when timer1 fired.
    late.nextRowIndex = 2;
    QTest::qWait(150);
    QCOMPARE(search.text(), QStringLiteral("Procura sem resultados"));
}

void TestOperationStatus::uploadDoneWaitsThenCompletes()
{
    SessionState session;
    session.operationState = OperationState::UploadDone;
    OperationStatus status(session);
    QStringList texts;
    // The status object is the context, so the lambda is disconnected when status is destroyed at
    // the end of the slot.
    connect(&status, &OperationStatus::textChanged, &status,
            [&texts](const QString &text) { texts.append(text); });
    status.ShowMsg();
    QTRY_VERIFY_WITH_TIMEOUT(status.isFinished(), 1000);
    // Exactly two texts: the waiting text from ShowMsg and the outcome when timer1 fires about 100
    // ms later, with no emission in between.
    QCOMPARE(texts, (QStringList{QStringLiteral("Aguardando ..."),
                                 QStringLiteral("Carregamento de firmware completo")}));
}

void TestOperationStatus::streamEndAfterTheWholeFile_data()
{
    QTest::addColumn<bool>("byTimer3");
    QTest::newRow("board closes") << false;
    QTest::newRow("Timer3 fires") << true;
}

// Both ways the stream can end, the board closing the socket or timer3 firing, must complete the
// upload in the same way.
void TestOperationStatus::streamEndAfterTheWholeFile()
{
    QFETCH(bool, byTimer3);

    // An upload whose sender has finished (sockerr_en false) but that shows a failure
    // outcome: errors change nothing now, and the end of the stream still completes it.
    SessionState session;
    session.operationState = OperationState::Uploading;
    OperationStatus status(session);
    // CloseWindow in Uploading shows the failure text; senderFinished must then start timer3 as
    // the fallback for a stream end.
    status.CloseWindow();
    QCOMPARE(status.text(), QStringLiteral("Falha ao carregar firmware"));
    status.senderFinished();
    QVERIFY(status.timer3().isRunning());

    // Once the sender has finished, a socket error leaves both the text and the state alone.
    status.winsockUP_Error();
    QCOMPARE(status.text(), QStringLiteral("Falha ao carregar firmware"));
    QCOMPARE(session.operationState, OperationState::Uploading);

    if (byTimer3)
        status.Timer3_Timer();
    else
        status.winsockUP_Close();
    // The stream end moves the state to UploadDone and restarts the display: waiting text,
    // unfinished, timer3 off and the bar back to 10 steps, then the completion text once
    // UploadDone's 100 ms interval ends.
    QCOMPARE(session.operationState, OperationState::UploadDone);
    QCOMPARE(status.text(), QStringLiteral("Aguardando ..."));
    QVERIFY(!status.isFinished());
    QVERIFY(!status.timer3().isEnabled());
    QCOMPARE(status.progressMaximum(), 10);
    QTRY_VERIFY_WITH_TIMEOUT(status.isFinished(), 1000);
    QCOMPARE(status.text(), QStringLiteral("Carregamento de firmware completo"));
}

// cmdOK_Click while the operation runs is ignored; after timer1 has finished it, the first click
// unloads once, sets the state to Idle and disables all three timers.
void TestOperationStatus::closeButtonIsTheOnlyEnd()
{
    SessionState session;
    session.operationState = OperationState::Searching;
    session.nextRowIndex = 1;
    OperationStatus status(session);
    QSignalSpy unloaded(&status, &OperationStatus::unloaded);
    status.ShowMsg();

    // While it runs, the button is not on show and cannot end it.
    status.cmdOK_Click();
    QCOMPARE(unloaded.count(), 0);
    QCOMPARE(session.operationState, OperationState::Searching);

    status.Timer1_Timer();
    QVERIFY(status.isFinished());
    status.cmdOK_Click();
    QCOMPARE(unloaded.count(), 1);
    QCOMPARE(session.operationState, OperationState::Idle);
    QVERIFY(status.isUnloaded());
    QVERIFY(!status.timer1().isEnabled() && !status.timer2().isEnabled());
    QVERIFY(!status.timer3().isEnabled());

    // Nothing that comes after the unload moves the state or the text.
    const QString shown = status.text();
    // Every entry point is called once after the unload; none may move the state, reword the text
    // or unload a second time.
    status.Timer3_Timer();
    status.winsockUP_Close();
    status.winsockUP_Error();
    status.ShowMsg();
    status.cmdOK_Click();
    QCOMPARE(session.operationState, OperationState::Idle);
    QCOMPARE(status.text(), shown);
    QCOMPARE(unloaded.count(), 1);
}

// The same SETC confirmation is a board update while Writing, and is discarded once the Close
// button has set the state back to Idle.
void TestOperationStatus::lateReplyAfterCloseIsDiscarded()
{
    BoardConfig record;
    const QByteArray confirmation = taggedRecord(Tag::SETC, record);
    SessionState session;
    session.operationState = OperationState::Writing;
    OperationStatus status(session);
    status.ShowMsg();
    QCOMPARE(recognizeReply(confirmation, Transport::Udp, session.operationState).action,
             RecognizedReply::Action::BoardUpdate);

    status.Timer1_Timer();
    status.cmdOK_Click();
    QCOMPARE(recognizeReply(confirmation, Transport::Udp, session.operationState).action,
             RecognizedReply::Action::Discard);
}

// An interval of 0 leaves an enabled timer idle without ticks; setting 20 ms while enabled starts
// it, disabling stops it, and a new interval on a disabled timer leaves it stopped.
void TestOperationStatus::intervalZeroNeverFires()
{
    IntervalTimer timer;
    QSignalSpy ticks(&timer, &IntervalTimer::timeout);
    timer.setEnabled(true);
    QTest::qWait(60);
    QCOMPARE(ticks.count(), 0);
    QVERIFY(!timer.isRunning());

    timer.setInterval(20);
    QVERIFY(ticks.wait(500));
    timer.setEnabled(false);
    const auto afterStop = ticks.count();
    QTest::qWait(60);
    QCOMPARE(ticks.count(), afterStop);

    // Setting the interval of a disabled timer does not start it.
    timer.setInterval(10);
    QTest::qWait(40);
    QCOMPARE(ticks.count(), afterStop);
}

void TestOperationStatus::barScaling_data()
{
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("barMaximum");
    QTest::addColumn<int>("barValue");

    // barSetting keeps values up to the int maximum as they are and halves larger ones: intMax + 1
    // gives (intMax + 1) / 2 for both, 0xFFFFFFFF gives 0x7FFFFFFF, and 1024 sent of that file
    // gives 512; a maximum of 0 becomes a full bar of 1 of 1.
    const qint64 intMax = std::numeric_limits<int>::max();
    QTest::newRow("ten steps") << qint64(10) << qint64(4) << 10 << 4;
    QTest::newRow("2500 bytes") << qint64(2500) << qint64(2048) << 2500 << 2048;
    QTest::newRow("empty file is full") << qint64(0) << qint64(0) << 1 << 1;
    QTest::newRow("int max unscaled") << intMax << intMax << int(intMax) << int(intMax);
    QTest::newRow("just past int")
        << intMax + 1 << intMax + 1 << int((intMax + 1) / 2) << int((intMax + 1) / 2);
    QTest::newRow("largest file, full")
        << qint64(0xFFFFFFFF) << qint64(0xFFFFFFFF) << int(0x7FFFFFFF) << int(0x7FFFFFFF);
    QTest::newRow("largest file, 1024 sent")
        << qint64(0xFFFFFFFF) << qint64(1024) << int(0x7FFFFFFF) << 512;
}

void TestOperationStatus::barScaling()
{
    QFETCH(qint64, maximum);
    QFETCH(qint64, value);
    QFETCH(int, barMaximum);
    QFETCH(int, barValue);
    const BarSetting bar = barSetting(maximum, value);
    QCOMPARE(bar.maximum, barMaximum);
    QCOMPARE(bar.value, barValue);
}

QTEST_GUILESS_MAIN(TestOperationStatus)
#include "tst_operationstatus.moc"
