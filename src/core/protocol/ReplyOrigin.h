#pragma once

#include <QHostAddress>

namespace vorlane {

// Where a reply came from: the direct link, or a datagram that came in on an adapter.
struct ReplyOrigin
{
    bool direct = false;
    int interfaceIndex = 0; // the adapter a datagram came in on; 0 when the system did not say
    QHostAddress sender;
};

} // namespace vorlane
