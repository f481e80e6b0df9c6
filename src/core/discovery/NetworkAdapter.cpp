#include "NetworkAdapter.h"

#include <QNetworkInterface>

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
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        NetworkAdapter adapter;
        adapter.index = interface.index();
        adapter.name = interface.humanReadableName();
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        adapter.up = flags.testFlag(QNetworkInterface::IsUp);
        adapter.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        adapter.canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                adapter.ipv4.append({entry.ip(), entry.prefixLength()});
        }
        result.append(adapter);
    }
    return result;
}

const AdapterSource &systemAdapters()
{
    static const SystemAdapters source;
    return source;
}

bool searchesThrough(const NetworkAdapter &adapter)
{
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
