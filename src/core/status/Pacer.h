#pragma once

#include <functional>

namespace vorlane {

class EventWait;

// How a paced sequence (the firmware stream, the wait before the status window) lets
// events run and waits between its steps. The window blocks, as the board expects from it;
// the command line waits on timers, so that many sequences run at once on one thread.
class Pacer
{
public:
    virtual ~Pacer() = default;

    // Lets pending events run at this point of the sequence.
    virtual void processEvents() = 0;
    // Waits ms milliseconds before the caller's next step. True: the wait is over already
    // (a blocking pause) and the caller goes on itself; next is not called. False: the
    // caller returns at once and next runs from the event loop once the time has passed.
    virtual bool pause(unsigned long ms, std::function<void()> next) = 0;
    // Lets events run until wait has ended. True: the wait is over (a local event loop in the
    // caller's frame, left only after every loop that an event opened inside it has
    // returned) and the caller goes on itself; next is not called. False: the caller returns
    // at once and next runs from the event loop, after the handler that ended the wait.
    virtual bool waitFor(EventWait &wait, std::function<void()> next) = 0;
};

// Blocks the thread for every pause and lets events run where the sequence asks for it.
class BlockingPacer : public Pacer
{
public:
    void processEvents() override;
    bool pause(unsigned long ms, std::function<void()> next) override;
    bool waitFor(EventWait &wait, std::function<void()> next) override;
};

// Never blocks: every pause is a timer, and events run while it waits.
class TimerPacer : public Pacer
{
public:
    void processEvents() override {}
    bool pause(unsigned long ms, std::function<void()> next) override;
    bool waitFor(EventWait &wait, std::function<void()> next) override;
};

} // namespace vorlane
