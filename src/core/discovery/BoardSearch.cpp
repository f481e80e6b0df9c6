/*
 * Runs one board search from a cleared list through to the closing of the direct link.
 */
#include "BoardSearch.h"

#include "protocol/Messages.h"

namespace vorlane {

void SearchBoards(SessionState &session, BoardDiscovery &discovery, ConfigLink &link,
                  const RequestRoute &route, const std::function<void()> &showMsgWindow,
                  const AdapterSource &adapters)
{
    discovery.BoardRemove();
    session.operationState.set(OperationState::Searching);
    const QByteArray request = findRequest();
    const QList<NetworkAdapter> all = adapters.adapters();
    // A direct route searches through no adapter, so its replies get no adapter origin, while this
    // computer's addresses are still recorded.
    const QList<NetworkAdapter> searched =
        route.direct ? QList<NetworkAdapter>{} : searchAdapters(all);
    // These are set before any send, so replies handled afterwards are matched against these
    // adapters.
    discovery.setSearchAdapters(searched, localAddresses(all));
    const auto broadcast = [&](int index) {
        return link.broadcast(request, index);
    };
    if (route.direct ? !link.startDirect(route.directAddress)
                     : sendThroughEach(searched, broadcast) == 0)
        return;
    showMsgWindow();
    // closeDirect runs once the status window returns, on the broadcast route as well.
    link.closeDirect();
}

} // namespace vorlane
