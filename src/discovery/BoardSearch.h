#pragma once

#include "BoardDiscovery.h"
#include "protocol/ConfigLink.h"

#include <functional>

namespace vorlane {

// The search command: clears the list, sets Searching, sends FIND by broadcast or starts
// the direct link, runs the status window (showMsgWindow returns when the user has closed
// it) and closes the direct link. When the request cannot start (the broadcast fails at
// once, or the direct address is not one), it stops there: the list stays cleared, the
// status window does not open and the state stays Searching.
void SearchBoards(SessionState &session, BoardDiscovery &discovery, ConfigLink &link,
                  const RequestRoute &route, const std::function<void()> &showMsgWindow);

} // namespace vorlane
