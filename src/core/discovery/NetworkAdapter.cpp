/*
 * Reads this computer's interfaces into adapter records and picks those a broadcast search can go
 * through. The full list also yields every local IPv4 address. sendThroughEach counts successful
 * sends, so the search can tell whether anything went out.
 */
#include "NetworkAdapter.h"

#include "net/SystemInterfaces.h"

namespace vorlane {

bool AdapterAddress::contains(const QHostAddress &address) const
{
    return address.isInSubnet(ip, prefixLength);
}

QString AdapterAddress::cidrText() const
{
    return QStringLiteral("%1/%2").arg(ip.toString()).arg(prefixLength);
}

QList<NetworkAdapter> SystemAdapters::adapters() const
{
    QList<NetworkAdapter> result;
    const QList<SystemInterface> interfaces = ListSystemInterfaces();
    for (const SystemInterface &interface : interfaces) {
        NetworkAdapter adapter{interface.index,    interface.name,         interface.up,
                               interface.loopback, interface.canBroadcast, {}};
        for (const auto &[ip, prefixLength] : interface.ipv4)
            adapter.ipv4.append({ip, prefixLength});
        result.append(adapter);
    }
    return result;
}

const AdapterSource &systemAdapters()
{
    // A single instance is built on the first call and shared by every caller for the rest of the
    // program.
    static const SystemAdapters source;
    return source;
}

bool searchesThrough(const NetworkAdapter &adapter)
{
    // Index 0 stands for no adapter, so such an entry is never searched through, even when it is
    // otherwise usable.
    return adapter.index > 0 && adapter.up && !adapter.loopback && adapter.canBroadcast &&
           !adapter.ipv4.isEmpty();
}

QList<NetworkAdapter> searchAdapters(const QList<NetworkAdapter> &all)
{
    QList<NetworkAdapter> result;
    for (const NetworkAdapter &adapter : all) {
        if (searchesThrough(adapter))
            result.append(adapter);
    }
    return result;
}

QList<QHostAddress> localAddresses(const QList<NetworkAdapter> &all)
{
    QList<QHostAddress> result;
    for (const NetworkAdapter &adapter : all) {
        for (const AdapterAddress &address : adapter.ipv4)
            result.append(address.ip);
    }
    return result;
}

int sendThroughEach(const QList<NetworkAdapter> &adapters, const std::function<bool(int)> &send)
{
    int sent = 0;
    for (const NetworkAdapter &adapter : adapters) {
        if (send(adapter.index))
            ++sent;
    }
    return sent;
}

} // namespace vorlane
