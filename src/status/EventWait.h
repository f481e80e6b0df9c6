#pragma once

#include <QObject>

namespace vorlane {

// One wait of a command for something that an event brings (the firmware command's wait
// for its direct request): whichever handler sees it, or gives the wait up, calls end().
// How the command waits (a local event loop, or a continuation) is its Pacer's choice.
class EventWait : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isEnded() const { return m_ended; }
    // Ends the wait; later calls do nothing.
    void end();

Q_SIGNALS:
    void ended();

private:
    bool m_ended = false;
};

} // namespace vorlane
