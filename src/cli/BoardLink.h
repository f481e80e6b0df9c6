#pragma once

#include "discovery/BoardDiscovery.h"
#include "discovery/KeyOnlyRows.h"
#include "discovery/RangeSweep.h"
#include "protocol/ConfigLink.h"
#include "protocol/SessionState.h"

#include <QList>
#include <functional>
#include <optional>

namespace vorlane::cli {

inline constexpr int DefaultWaitMs = 1000;

// Where a command searches (the direct link's address, or every adapter by broadcast) and
// how long it waits for the replies (--direct, --wait); or the address ranges swept over the
// direct link, with the broadcast as well or not (--range, --site, --broadcast,
// --connections, --connect-timeout).
struct SearchOptions
{
    std::optional<QString> direct;
    int waitMs = DefaultWaitMs;
    QList<AddressRange> ranges; // empty: no range was asked for
    bool broadcast = false;     // with ranges: a broadcast search as well
    RangeSweep::Settings sweep;
};

// The command's side of the configuration protocol: the session values, the board
// collection and the two configuration sockets, wired as the window wires them. A search
// runs here with the window's timing, without a status window; writes run the window's
// command on the same session and sockets.
class BoardLink
{
public:
    BoardLink();
    ~BoardLink();

    // Binds local UDP port 5001, alone. False when another program holds it.
    bool open();

    struct Search
    {
        bool sent = false;         // false when the request could not be sent at all
        QList<BoardConfig> boards; // in answer order, each board once
    };
    // Whether the boards so far are all that the search waits for.
    using Enough = std::function<bool(const QList<BoardConfig> &)>;
    // FIND by broadcast, or over the direct link to directAddress. Collects replies for
    // waitMs, or until enough() holds for the boards so far, or (direct) until the link
    // has closed.
    Search search(const std::optional<QString> &directAddress, int waitMs,
                  const Enough &enough = {});

    // A search of address ranges over the direct link, with sweep's settings; with
    // broadcast, FIND by broadcast as well, its replies collected for at least waitMs while
    // the sweep runs (port 5001 must be open). progress gets the sweep's progress. Ends when
    // the sweep has and the wait is over, or when enough() holds. Each board once, also when
    // both found it.
    Search searchRanges(const QList<AddressRange> &ranges, const RangeSweep::Settings &sweep,
                        bool broadcast, int waitMs,
                        const std::function<void(qint64 done, qint64 total)> &progress = {},
                        const std::function<bool(const QList<BoardConfig> &)> &enough = {});

    SessionState &session() { return m_session; }
    ConfigLink &link() { return m_link; }
    // The found boards with their adapters and warnings, as the window's list has them.
    BoardDiscovery &discovery() { return m_discovery; }

private:
    QList<BoardConfig> listedRecords() const;

    SessionState m_session;
    KeyOnlyRows m_rows;
    BoardDiscovery m_discovery;
    ConfigLink m_link;
};

} // namespace vorlane::cli
