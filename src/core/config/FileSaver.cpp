#include "FileSaver.h"

#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>

namespace vorlane::FileSaver {
namespace {

constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner |
                                                    QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser;

// The permissions 0666 less the umask, as open(2) would give a new file.
QFileDevice::Permissions usualPermissions(mode_t umask)
{
    const mode_t mode = 0666 & ~umask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

bool failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool save(const QString &path, QByteArrayView bytes, Access access, QString *error)
{
    struct stat existing = {};
    const bool exists = ::lstat(QFile::encodeName(path).constData(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode))
        return failed(error, QStringLiteral("o destino é um link simbólico, e o programa não "
                                            "grava por um link; escolha o próprio arquivo"));
    if (exists && !S_ISREG(existing.st_mode))
        return failed(error, QStringLiteral("o destino não é um arquivo comum"));

    QSaveFile file(path);
    // Where the file system has no anonymous temporary files, the temporary file has a name
    // from its creation on: it is created 0600, whatever the umask. The tool writes files
    // from its one thread, so the umask changes for no one else.
    const mode_t umask = ::umask(077);
    const bool opened = file.open(QIODevice::WriteOnly);
    ::umask(umask);
    if (!opened)
        return failed(error, file.errorString());
    // Over an existing file the temporary file took that file's permissions; a configuration
    // is set back to 0600 before its first byte.
    if (access == Access::OwnerOnly && !file.setPermissions(OwnerReadWrite)) {
        file.cancelWriting();
        return failed(error, file.errorString());
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        file.cancelWriting();
        return failed(error, file.errorString());
    }
    // Filled: a new file may now have the permissions any other program would give it.
    if (access == Access::Usual && !exists && !file.setPermissions(usualPermissions(umask))) {
        file.cancelWriting();
        return failed(error, file.errorString());
    }
    if (!file.commit())
        return failed(error, file.errorString());
    return true;
}

} // namespace vorlane::FileSaver
