#pragma once

#include "NetworkAdapter.h"
#include "protocol/ReplyOrigin.h"

#include <optional>

namespace vorlane {

// What a listed board's answer came through: the direct link, or an adapter as it was at
// the search, and the address the answer came from.
struct BoardOrigin
{
    bool direct = false;
    NetworkAdapter adapter; // index 0: none known
    QHostAddress sender;

    bool hasAdapter() const { return !direct && adapter.index > 0; }
    // The adapter's address to name: the one whose network holds the sender, else its first.
    std::optional<AdapterAddress> adapterAddress() const;
};

// The origin of a reply, given the adapters the search went out through. A datagram from
// an address of this computer comes in on the loopback adapter: it is put down to the
// searched adapter whose network holds the sender.
BoardOrigin boardOrigin(const ReplyOrigin &reply, const QList<NetworkAdapter> &searched);

} // namespace vorlane
