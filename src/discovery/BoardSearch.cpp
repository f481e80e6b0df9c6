/*
 * Runs the board search: the list is emptied and the state set first, then one route is started,
 * and the status window runs only if that start succeeds.
 */
#include "BoardSearch.h"

#include "protocol/Messages.h"

namespace vorlane {

void SearchBoards(SessionState &session, BoardDiscovery &discovery, ConfigLink &link,
                  const RequestRoute &route, const std::function<void()> &showMsgWindow)
{
    discovery.BoardRemove();
    session.operationState = Searching;
    const QByteArray request = findRequest();
    // Only the broadcast carries the FIND request; the direct route is started with the address
    // alone.
    if (route.direct ? !link.startDirect(route.directAddress) : !link.broadcast(request))
        return;
    showMsgWindow();
    link.closeDirect();
}

} // namespace vorlane
