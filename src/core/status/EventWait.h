#pragma once

#include <QObject>
#include <functional>
#include <utility>

namespace vorlane {

// One wait for something that an event brings (the firmware command's wait for its direct
// request, a command's end, a search's last reply): whichever handler sees it, or gives the
// wait up, calls end(). How the caller waits (a local event loop, or a continuation) is its
// own choice, or its Pacer's.
class EventWait : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static constexpr int NoTimeLimit = -1;

    bool isEnded() const { return m_ended; }
    // Ends the wait; later calls do nothing.
    void end();

    // Ends the wait once holds() is true: asked now, and again each time sender emits signal.
    // Nothing is asked between two signals.
    template <typename Sender, typename Signal>
    void endWhen(const Sender *sender, Signal signal, std::function<bool()> holds)
    {
        auto check = [this, holds = std::move(holds)] {
            if (!m_ended && holds())
                end();
        };
        check();
        connect(sender, signal, this, std::move(check));
    }

    // Runs a local event loop in the caller's frame until the wait has ended or timeoutMs
    // have passed; true when it has ended. A box that an event opens runs its own loop
    // inside this one: the call returns only once that box has closed.
    bool run(int timeoutMs = NoTimeLimit);

Q_SIGNALS:
    void ended();

private:
    bool m_ended = false;
};

} // namespace vorlane
