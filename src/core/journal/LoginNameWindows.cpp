#include "LoginName.h"

#include <windows.h>

namespace vorlane {

QString loginName()
{
    // The longest account name Windows allows, and its terminating zero.
    wchar_t name[257];
    DWORD size = 257;
    if (GetUserNameW(name, &size) && size > 0)
        return QString::fromWCharArray(name, static_cast<qsizetype>(size - 1));
    return QStringLiteral("?");
}

} // namespace vorlane
