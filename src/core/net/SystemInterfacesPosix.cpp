/*
 * Lists the host's network interfaces through QNetworkInterface, copying each one's index,
 * readable name, up, loopback and broadcast flags, and its IPv4 addresses with prefix lengths into
 * SystemInterface values.
 */
#include "SystemInterfaces.h"

#include <QNetworkInterface>

namespace vorlane {

QList<SystemInterface> ListSystemInterfaces()
{
    QList<SystemInterface> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        SystemInterface listed;
        listed.index = interface.index();
        listed.name = interface.humanReadableName();
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        listed.up = flags.testFlag(QNetworkInterface::IsUp);
        listed.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        listed.canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            // IPv6 entries are skipped; an interface without IPv4 addresses is still listed, with
            // an empty ipv4 list.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                listed.ipv4.append({entry.ip(), entry.prefixLength()});
        }
        result.append(listed);
    }
    return result;
}

} // namespace vorlane
