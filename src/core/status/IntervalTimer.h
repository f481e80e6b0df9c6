#pragma once

#include <QObject>
#include <QTimer>

namespace vorlane {

// An interval timer with an interval and an enabled flag set apart, as the status window
// uses them: it fires every interval while enabled, and an interval of 0 never fires.
// (A QTimer of interval 0 would fire on every pass of the event loop instead.)
class IntervalTimer : public QObject
{
    Q_OBJECT

public:
    explicit IntervalTimer(QObject *parent = nullptr);

    // Changing the interval of an enabled timer starts its count again.
    void setInterval(int ms);
    int interval() const { return m_interval; }
    // Enabling a timer that is enabled already does not start its count again.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Whether a tick is due at all: enabled with an interval above 0.
    bool isRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    void timeout();

private:
    void apply();

    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
};

} // namespace vorlane
