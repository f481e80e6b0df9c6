#pragma once

// Records what a board operation's status shows and presses Close once the outcome has
// stood for a while, so that the command that runs it can end. A run that never reaches an
// outcome is ended by force after a bound, and says so in timedOut.

#include "status/OperationStatus.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <functional>

namespace vorlane::test {

struct StatusRun
{
    bool opened = false;
    bool timedOut = false;
    QStringList texts;
    // When each text came, in ms since the status was on show.
    QList<qint64> textTimes;
    // The bar's values while the firmware sender owned it (maximum above 10).
    QList<qint64> senderBarValues;
    QList<qint64> senderBarTimes;
    qint64 senderBarMaximum = -1;
    qint64 millisecondsToOutcome = -1;
};

class StatusRecorder
{
public:
    // settleMs: how long the outcome must stand before Close is pressed; below 0, never.
    StatusRecorder(int settleMs, int boundMs);

    // Starts recording status, which is on show; pressClose presses its Close button.
    void attach(OperationStatus &status, std::function<void()> pressClose);

    StatusRun run;

private:
    int m_settleMs;
    int m_boundMs;
};

} // namespace vorlane::test
