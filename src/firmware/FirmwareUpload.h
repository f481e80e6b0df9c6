#pragma once

#include "ping/IcmpEcho.h"
#include "protocol/ConfigLink.h"
#include "status/SessionState.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vorlane {

// What the firmware command reads from the main window.
struct UploadControls
{
    // chkDirect ticked: the request goes over the direct link to txtDirectIP.
    bool chkDirect = false;
    QString txtDirectIP;
    QString txtIP;
    // Moves the focus to txtIP.
    std::function<void()> focusTxtIP;
    // The main window: owner of the file dialog and of the status window.
    QWidget *owner = nullptr;
};

// The firmware command: checks that the target answers an echo and that txtIP is a
// four-part address, lets the user choose the file, sends FIRS (broadcast, or the direct
// link, whose wait gives up after DirectRequestWaitMs), pauses and runs the status window,
// which streams the file. Returns after a failed check, a cancelled choice, or once the
// user has closed the status window.
void UploadFirmware(const UploadControls &controls, SessionState &session, ConfigLink &link);

inline constexpr int DirectRequestWaitMs = 5000;
inline constexpr unsigned long DirectPauseMs = 3000;
inline constexpr unsigned long BroadcastPauseMs = 500;

// Test seams. An empty hook restores the real thing.
// Replaces SendEcho.
using EchoHook = std::function<std::int32_t(const QString &address, EchoReply &reply)>;
void setEchoHook(EchoHook hook);
// Replaces the file dialog: the chosen path, or nothing when the user cancelled.
using FirmwareFileHook = std::function<std::optional<QString>(QWidget *owner)>;
void setFirmwareFileHook(FirmwareFileHook hook);

} // namespace vorlane
