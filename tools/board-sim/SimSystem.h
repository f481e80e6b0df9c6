#pragma once

#include <QString>
#include <QtGlobal>

class QCoreApplication;

// What the simulator needs from the system, one implementation per system, chosen when
// building (SimSystemPosix.cpp, SimSystemWindows.cpp).
namespace vorlane::sim {

// Ctrl-C (and SIGTERM where there is one) ends the event loop, so that the log is flushed
// and closed properly.
void QuitOnInterrupt(QCoreApplication &app);
// Each board holds three sockets and one per open connection: room for that many boards
// where the system limits a process's descriptors.
void MakeRoomForBoards(qsizetype boards);
// Whether this process runs in the network namespace that process pid holds; false where the
// system cannot tell.
bool InNetworkNamespaceOf(const QString &pid);

} // namespace vorlane::sim
