#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace vorlane {

// The one operation state of a session; only these values are ever stored.
enum class OperationState : std::int32_t
{
    Idle = 0,
    Searching = 1,
    Writing = 2,
    WriteDone = 3,
    Uploading = 4,
    UploadDone = 5,
};

// Holds a session's operation state. Every change passes through set() (assigning a state is
// the same call), so that an owner can hear each one: the commands, the reply handling and
// the status all change the same value.
class OperationStateHolder
{
public:
    OperationStateHolder() = default;
    // A copy takes the value, not the listener; assigning one is a change like any other.
    OperationStateHolder(const OperationStateHolder &other)
        : m_value(other.m_value)
    {}
    OperationStateHolder &operator=(const OperationStateHolder &other)
    {
        set(other.m_value);
        return *this;
    }

    OperationState value() const { return m_value; }
    operator OperationState() const { return m_value; }

    void set(OperationState value)
    {
        const OperationState before = std::exchange(m_value, value);
        if (m_changed && before != value)
            m_changed(before, value);
    }
    OperationStateHolder &operator=(OperationState value)
    {
        set(value);
        return *this;
    }

    // Called after each change with the state before and after it; one listener, replaced by
    // the next call.
    void
    setChangeListener(std::function<void(OperationState before, OperationState after)> listener)
    {
        m_changed = std::move(listener);
    }

private:
    OperationState m_value = OperationState::Idle;
    std::function<void(OperationState, OperationState)> m_changed;
};

} // namespace vorlane
