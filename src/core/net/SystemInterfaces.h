#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <utility>

namespace vorlane {

// One network interface of this computer as the system lists it: one implementation per
// system, chosen when building (SystemInterfacesPosix.cpp, SystemInterfacesWindows.cpp).
struct SystemInterface
{
    int index = 0; // the system's (IPv4) interface index, as received datagrams name it
    QString name;
    bool up = false;
    bool loopback = false;
    bool canBroadcast = false;
    QList<std::pair<QHostAddress, int>> ipv4; // each address with its prefix length
};

// Linux: Qt's QNetworkInterface. Windows: the IP helper's adapter list, asked for IPv4 alone
// and without prefixes: Qt asks for prefixes too, which Wine refuses, and then lists nothing.
QList<SystemInterface> ListSystemInterfaces();

} // namespace vorlane
