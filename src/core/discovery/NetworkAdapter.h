#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>

namespace vorlane {

// One IPv4 address of an adapter, with the length of its network prefix.
struct AdapterAddress
{
    QHostAddress ip;
    int prefixLength = 32;

    // Whether address lies in this address's network.
    bool contains(const QHostAddress &address) const;
    // "10.78.0.1/16".
    QString cidrText() const;

    friend bool operator==(const AdapterAddress &, const AdapterAddress &) = default;
};

// A network adapter of this computer as a search sees it.
struct NetworkAdapter
{
    int index = 0; // the system's interface index; 0 is no adapter
    QString name;
    bool up = false;
    bool loopback = false;
    bool canBroadcast = false;
    QList<AdapterAddress> ipv4;
};

// Where the adapters come from: the system, or a fixed list in tests. Read afresh for every
// search, since adapters come and go (a cable plugged in, a VPN brought up).
class AdapterSource
{
public:
    virtual ~AdapterSource() = default;
    virtual QList<NetworkAdapter> adapters() const = 0;
};

// This computer's adapters, from QNetworkInterface.
class SystemAdapters : public AdapterSource
{
public:
    QList<NetworkAdapter> adapters() const override;
};
const AdapterSource &systemAdapters();

// An adapter that a broadcast search goes out through: up, not loopback, able to broadcast,
// with an IPv4 address.
bool searchesThrough(const NetworkAdapter &adapter);
QList<NetworkAdapter> searchAdapters(const QList<NetworkAdapter> &all);

// Every IPv4 address of every adapter, whatever its state: the addresses of this computer.
QList<QHostAddress> localAddresses(const QList<NetworkAdapter> &all);

// Sends through each adapter in turn (send returns whether that send succeeded). Returns
// how many sends succeeded; a failed one does not stop the others.
int sendThroughEach(const QList<NetworkAdapter> &adapters, const std::function<bool(int)> &send);

} // namespace vorlane
