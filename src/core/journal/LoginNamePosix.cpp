/*
 * Returns the account name of the real user id from the password database, or that id's number
 * when there is none.
 */
#include "LoginName.h"

#include <pwd.h>
#include <unistd.h>

namespace vorlane {

QString loginName()
{
    if (const passwd *entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(getuid());
}

} // namespace vorlane
