#pragma once

#include "BoardDiscovery.h"
#include "NetworkAdapter.h"
#include "protocol/ConfigLink.h"

#include <functional>

namespace vorlane {

// The search command: clears the list, sets Searching, reads the adapters afresh, sends
// FIND by broadcast through every adapter that can carry it or starts the direct link,
// runs the status window (showMsgWindow returns when the user has closed it) and closes the
// direct link. When the request cannot start (every broadcast send fails or no adapter
// qualifies, or the direct address is not one), it stops there: the list stays cleared,
// the status window does not open and the state stays Searching.
void SearchBoards(SessionState &session, BoardDiscovery &discovery, ConfigLink &link,
                  const RequestRoute &route, const std::function<void()> &showMsgWindow,
                  const AdapterSource &adapters = systemAdapters());

} // namespace vorlane
