#pragma once

// Windows' access lists read and changed by the tests, where POSIX tests use the file's mode.

#include <QString>
#include <QStringList>

namespace WindowsAccess {

// The entries of path's access list as "SID:mask" texts, entries for what is created inside
// a folder (inherit-only) left out, and the system's own account, which reads every file
// anyway: Wine lists it for every file.
struct AccessList
{
    bool read = false;
    QStringList entries;
};

AccessList accessList(const QString &path);

// The user's account as a SID text.
QString userSid();

// The list of a private file or folder: the user's account alone, with full access.
QStringList ownerAlone();

// "S-1-1-0": everyone.
inline constexpr wchar_t Everyone[] = L"S-1-1-0";

// Adds an entry that lets sid write to path (and create files in it, for a folder).
bool allowWrite(const QString &path, const wchar_t *sid);

} // namespace WindowsAccess
