/*
 * Makes files and folders their owner's alone with POSIX permissions. kind inspects a path without
 * following links. Folders are made outermost first with mode 0700, and files are created
 * exclusively with mode 0600. CreationGuard sets the umask to 077 for its lifetime and restores
 * the old mask when destroyed. keepToOwner succeeds without acting.
 */
#include "PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane::PrivateFiles {
namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Kind kind(const QString &path)
{
    struct stat info = {};
    // lstat reports a symbolic link as itself; any failure, not only absence, counts as Missing.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISLNK(info.st_mode))
        return Kind::Link;
    return S_ISREG(info.st_mode) ? Kind::Regular : Kind::Other;
}

bool makeFolders(const QString &folder, QString *error)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    // Parents are made before the folder; the recursion stops at a path that is already a folder
    // or is its own parent.
    if (parent != folder && !makeFolders(parent, error))
        return false;
    // EEXIST counts as success, so a folder that appeared between the isDir check and mkdir is
    // accepted.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("não foi possível criar a pasta %1: %2").arg(folder, systemError());
        return false;
    }
    return true;
}

bool createEmpty(const QString &path, QString *error)
{
    // O_EXCL with O_CREAT never opens an existing path, and O_NOFOLLOW never follows a link. An
    // existing file therefore keeps its contents and mode and yields EEXIST, which counts as
    // success.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        *error = QStringLiteral("não foi possível criar o arquivo: %1").arg(systemError());
        return false;
    }
    if (fd >= 0)
        ::close(fd);
    return true;
}

bool keepToOwner(const QString &, QString *)
{
    // The temporary file was 0600 before its first byte.
    return true;
}

// umask returns the mask it replaces, which is kept so the destructor can restore it; nested
// guards must end in reverse order.
CreationGuard::CreationGuard()
    : m_previous(::umask(077))
{}

CreationGuard::~CreationGuard()
{
    ::umask(static_cast<mode_t>(m_previous));
}

std::optional<QFileDevice::Permissions> CreationGuard::usualPermissions() const
{
    // 0666 less the umask, as open(2) would give a new file.
    const mode_t mode = 0666 & ~static_cast<mode_t>(m_previous);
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

} // namespace vorlane::PrivateFiles
