#pragma once

#include <QString>

namespace vorlane::sim {

class SimLog;

// What every simulated board shares: the log and the command line's global choices.
struct SimContext
{
    SimLog *log = nullptr;
    // Replies to UDP requests go to 255.255.255.255:5001 instead of the sender's address.
    bool replyBroadcast = false;
    // Outside the test lab only 127.0.0.0/8 is used: no broadcast socket, no broadcast
    // replies, and requests from other addresses are not answered.
    bool loopbackOnly = false;
    // A broadcast SETT or FIRS goes only to the board whose MAC it carries (and to boards
    // that answer other boards' SETTs): the rest neither log nor answer it.
    bool quietOthers = false;
    // Where received firmware is written, one file per upload; empty: not written.
    QString firmwareDir;
};

} // namespace vorlane::sim
