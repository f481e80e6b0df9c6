#pragma once

#include "ping/EchoSocket.h"

#include <QString>
#include <array>
#include <cstdint>

class QProcess;

namespace vorlane {

// The ping helper, vorlane-ping-helper: a small program installed with the file capability
// cap_net_raw that sends one echo to one address and reports it on standard output, one
// line "status=S time=MS ttl=T". Processes without CAP_NET_RAW (the windows, the command
// line) echo through it and so never need a capability themselves.
inline constexpr char PingHelperName[] = "vorlane-ping-helper";

// Where the helper is: in the libexec folder that belongs to this executable's bin folder
// (../libexec/vorlane/ from /usr/bin/), and only there; in the build tree a link stands in
// that place beside each program that echoes (vorlane_reaches_ping_helper in CMake). Empty
// when there is none.
QString PingHelperPath();

// Longer than the helper's own time-out, so that a slow start does not cut an echo short.
inline constexpr int HelperWaitMs = EchoTimeoutMs + 4000;

// Starts the helper on helper for one echo to a.b.c.d; false when there is no helper.
bool StartEchoHelper(QProcess &helper, const std::array<std::uint8_t, 4> &address);
// The echo that a finished helper reports; status -1 when it reported none.
EchoReply EchoHelperReport(QProcess &helper);

// One echo to address a.b.c.d through the helper; status -1 when there is no helper or it
// could not send (for instance because it lacks its capability).
EchoReply EchoThroughHelper(const std::array<std::uint8_t, 4> &address);

} // namespace vorlane
