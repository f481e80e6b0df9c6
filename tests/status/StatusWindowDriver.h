#pragma once

// Drives the modal status window from inside its loop: records every text and bar value
// it shows and presses Close once the outcome has stood for a while, so that the command
// that opened it can return. A run that never reaches an outcome is ended by force after
// a bound, and says so in timedOut.

#include "status/StatusWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace vorlane::test {

struct StatusRun
{
    bool opened = false;
    bool timedOut = false;
    bool ownerWasEnabled = true;
    QStringList texts;
    // When each text came, in ms since the window was on show.
    QList<qint64> textTimes;
    // The bar's values while the firmware sender owned it (maximum above 10).
    QList<qint64> senderBarValues;
    QList<qint64> senderBarTimes;
    qint64 senderBarMaximum = -1;
    qint64 millisecondsToOutcome = -1;
};

class StatusWindowDriver
{
public:
    // settleMs: how long the outcome must stand before Close is pressed.
    explicit StatusWindowDriver(int settleMs = 200, int boundMs = 60000)
        : m_settleMs(settleMs)
        , m_boundMs(boundMs)
    {
        setStatusWindowHook([this](StatusWindow &window) { attach(window); });
    }
    ~StatusWindowDriver() { setStatusWindowHook({}); }
    StatusWindowDriver(const StatusWindowDriver &) = delete;
    StatusWindowDriver &operator=(const StatusWindowDriver &) = delete;

    StatusRun run;

private:
    void attach(StatusWindow &window)
    {
        run.opened = true;
        run.ownerWasEnabled = window.parentWidget() && window.parentWidget()->isEnabled();
        auto clock = std::make_shared<QElapsedTimer>();
        auto finishedSince = std::make_shared<QElapsedTimer>();
        clock->start();
        run.texts.append(window.lblTxt()->text());
        run.textTimes.append(0);
        StatusSession &status = window.status();
        QObject::connect(&status, &StatusSession::textChanged, &window,
                         [this, clock](const QString &text) {
                             run.texts.append(text);
                             run.textTimes.append(clock->elapsed());
                         });
        QObject::connect(&status, &StatusSession::progressChanged, &window,
                         [this, clock](qint64 value, qint64 maximum) {
                             if (maximum == StatusSession::ProgressSteps)
                                 return;
                             run.senderBarMaximum = maximum;
                             if (value > 0) {
                                 run.senderBarValues.append(value);
                                 run.senderBarTimes.append(clock->elapsed());
                             }
                         });
        auto *poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [this, &window, clock, finishedSince] {
            StatusSession &s = window.status();
            if (!s.isFinished()) {
                finishedSince->invalidate();
                if (clock->elapsed() > m_boundMs) {
                    run.timedOut = true;
                    s.CloseWindow();
                    s.cmdOK_Click();
                }
                return;
            }
            if (!finishedSince->isValid()) {
                finishedSince->start();
                if (run.millisecondsToOutcome < 0)
                    run.millisecondsToOutcome = clock->elapsed();
            }
            if (finishedSince->elapsed() >= m_settleMs)
                window.cmdOK()->click();
        });
        poll->start(10);
    }

    int m_settleMs;
    int m_boundMs;
};

} // namespace vorlane::test
