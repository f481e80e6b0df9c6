/*
 * Records a shown status and ends it when its outcome has settled. attach stores every text with
 * its time since showing, and the bar values while the sender owns the bar. It also starts a 10 ms
 * poll that watches whether the run is finished. The poll forces an end after boundMs, records the
 * time of the first finish, and presses Close once the finish has stood for settleMs. Every
 * connection and the poll timer use the status as context, so they end with it.
 */
#include "StatusRecorder.h"

#include <QTimer>
#include <memory>

namespace vorlane::test {

StatusRecorder::StatusRecorder(int settleMs, int boundMs)
    : m_settleMs(settleMs)
    , m_boundMs(boundMs)
{}

void StatusRecorder::attach(OperationStatus &status, std::function<void()> pressClose)
{
    run.opened = true;
    // These are shared so the lambdas, which outlive attach, keep both clocks alive.
    auto clock = std::make_shared<QElapsedTimer>();
    auto finishedSince = std::make_shared<QElapsedTimer>();
    clock->start();
    // The opening text is stored at time 0, so texts and textTimes stay aligned index for index.
    run.texts.append(status.text());
    run.textTimes.append(0);
    QObject::connect(&status, &OperationStatus::textChanged, &status,
                     [this, clock](const QString &text) {
                         run.texts.append(text);
                         run.textTimes.append(clock->elapsed());
                     });
    QObject::connect(&status, &OperationStatus::progressChanged, &status,
                     [this, clock](qint64 value, qint64 maximum) {
                         // Values against ProgressSteps belong to the step bar, not the sender, so
                         // they are ignored.
                         if (maximum == OperationStatus::ProgressSteps)
                             return;
                         run.senderBarMaximum = maximum;
                         // A zero value still sets the maximum, but adds no sample.
                         if (value > 0) {
                             run.senderBarValues.append(value);
                             run.senderBarTimes.append(clock->elapsed());
                         }
                     });
    auto *poll = new QTimer(&status);
    QObject::connect(poll, &QTimer::timeout, &status,
                     [this, &status, clock, finishedSince, pressClose] {
                         if (status.isUnloaded())
                             return;
                         if (!status.isFinished()) {
                             // If the status falls back to unfinished, the settle clock restarts
                             // from the next finish.
                             finishedSince->invalidate();
                             // The bound is counted from attach. With boundMs 60000, a run still
                             // unfinished after a minute is closed and marked timedOut.
                             if (clock->elapsed() > m_boundMs) {
                                 run.timedOut = true;
                                 status.CloseWindow();
                                 status.cmdOK_Click();
                             }
                             return;
                         }
                         if (!finishedSince->isValid()) {
                             finishedSince->start();
                             // Only the first finish is recorded, even if the status later falls
                             // back.
                             if (run.millisecondsToOutcome < 0)
                                 run.millisecondsToOutcome = clock->elapsed();
                         }
                         // With settleMs 200, Close is pressed on the first poll at least 200 ms
                         // after the finish, and again every 10 ms until the status unloads. A
                         // negative settleMs never presses it.
                         if (m_settleMs >= 0 && finishedSince->elapsed() >= m_settleMs)
                             pressClose();
                     });
    poll->start(10);
}

} // namespace vorlane::test
