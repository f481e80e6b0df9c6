#pragma once

#include <functional>

namespace vorlane {

// Runs the event loop until done() holds or timeoutMs have passed, as the modal status
// window does while it is open, and returns done(). done() is checked first and every 2 ms.
bool RunEventsUntil(const std::function<bool()> &done, int timeoutMs);

} // namespace vorlane
