/*
 * Works out which searched adapter a reply came through, and which of that adapter's addresses to
 * name for it.
 */
#include "BoardOrigin.h"

namespace vorlane {

std::optional<AdapterAddress> BoardOrigin::adapterAddress() const
{
    if (!hasAdapter() || adapter.ipv4.isEmpty())
        return std::nullopt;
    for (const AdapterAddress &address : adapter.ipv4) {
        if (address.contains(sender))
            return address;
    }
    // When no address's network holds the sender, the first address is named.
    return adapter.ipv4.constFirst();
}

BoardOrigin boardOrigin(const ReplyOrigin &reply, const QList<NetworkAdapter> &searched)
{
    BoardOrigin origin;
    origin.direct = reply.direct;
    origin.sender = reply.sender;
    if (reply.direct)
        return origin;
    // The interface index the reply arrived on is tried first. The subnet search below covers
    // replies whose index matches no searched adapter, such as those arriving on loopback.
    for (const NetworkAdapter &adapter : searched) {
        if (adapter.index == reply.interfaceIndex) {
            origin.adapter = adapter;
            return origin;
        }
    }
    for (const NetworkAdapter &adapter : searched) {
        for (const AdapterAddress &address : adapter.ipv4) {
            if (address.contains(reply.sender)) {
                origin.adapter = adapter;
                return origin;
            }
        }
    }
    return origin;
}

} // namespace vorlane
