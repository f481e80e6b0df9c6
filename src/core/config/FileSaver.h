#pragma once

#include <QByteArrayView>
#include <QString>

namespace vorlane {

// Every file the tool writes goes through here. The destination must be a regular file or
// not exist yet: a symbolic link is refused (saving would replace the file it points to,
// perhaps one of another program), and so is anything that is not a regular file. The file
// appears whole or not at all, and its temporary file is created readable by its owner only,
// so that no other user can open it while it fills.
namespace FileSaver {

enum class Access
{
    OwnerOnly, // 0600, also over an existing file (configurations, with their passwords)
    Usual,     // a new file gets the umask's permissions, an existing one keeps its own
};

// False, with the reason for the user.
bool save(const QString &path, QByteArrayView bytes, Access access, QString *error);

} // namespace FileSaver
} // namespace vorlane
