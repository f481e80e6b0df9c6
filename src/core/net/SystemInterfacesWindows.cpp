// Winsock before windows.h (which QHostAddress brings in), and both before the IP helper's
// headers.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include "SystemInterfaces.h"

#include <vector>

namespace vorlane {
namespace {

// The adapters with an IPv4 address; empty when the system does not answer.
std::vector<unsigned char> adapterList()
{
    constexpr ULONG flags =
        GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    // The list may grow between the calls (an adapter comes up): ask again a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        buffer.resize(size);
        const ULONG result =
            ::GetAdaptersAddresses(AF_INET, flags, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()), &size);
        if (result == ERROR_SUCCESS)
            return buffer;
        if (result != ERROR_BUFFER_OVERFLOW)
            break;
    }
    return {};
}

} // namespace

QList<SystemInterface> ListSystemInterfaces()
{
    QList<SystemInterface> result;
    std::vector<unsigned char> buffer = adapterList();
    if (buffer.empty())
        return result;
    for (auto *adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES *>(buffer.data()); adapter;
         adapter = adapter->Next) {
        SystemInterface listed;
        listed.index = static_cast<int>(adapter->IfIndex);
        listed.name = QString::fromWCharArray(adapter->FriendlyName);
        listed.up = adapter->OperStatus == IfOperStatusUp;
        listed.loopback = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
        // Every Windows adapter but the loopback and a point-to-point link broadcasts.
        listed.canBroadcast = !listed.loopback && adapter->IfType != IF_TYPE_PPP;
        for (const IP_ADAPTER_UNICAST_ADDRESS *address = adapter->FirstUnicastAddress; address;
             address = address->Next) {
            const sockaddr *socketAddress = address->Address.lpSockaddr;
            if (socketAddress == nullptr || socketAddress->sa_family != AF_INET ||
                address->DadState == IpDadStateInvalid)
                continue;
            const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(socketAddress);
            listed.ipv4.append({QHostAddress(static_cast<quint32>(::ntohl(ipv4->sin_addr.s_addr))),
                                static_cast<int>(address->OnLinkPrefixLength)});
        }
        result.append(listed);
    }
    return result;
}

} // namespace vorlane
