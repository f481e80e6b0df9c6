/*
 * Answers FileTrust on POSIX with stat: it checks the file's own write bits and owner, then the
 * write bits, sticky bit and owner of the folder holding its resolved path. Each finding becomes
 * one warning text.
 */
#include "FileTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane::FileTrust {
namespace {

QString modeText(mode_t mode)
{
    // Only the permission bits, as four octal digits: mode 0100664 gives 0664.
    return QStringLiteral("%1").arg(static_cast<unsigned>(mode & 07777), 4, 8, QLatin1Char('0'));
}

bool ownedByOther(const struct stat &info)
{
    // The effective user and root both count as the file's own.
    return info.st_uid != ::geteuid() && info.st_uid != 0;
}

} // namespace

QStringList warnings(const QString &path)
{
    // The file that is read: a link's target.
    struct stat file = {};
    // stat follows links; a file it cannot examine yields no warnings.
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    const QString shown = QDir::toNativeSeparators(path);
    QStringList found;
    if (file.st_mode & (S_IWGRP | S_IWOTH))
        found << QStringLiteral("aviso: %1: outros usuários podem alterar este arquivo "
                                "(permissões %2)")
                     .arg(shown, modeText(file.st_mode));
    if (ownedByOther(file))
        found << QStringLiteral("aviso: %1: o arquivo pertence a outro usuário (uid %2)")
                     .arg(shown)
                     .arg(file.st_uid);
    // A folder that others may write to, without the sticky bit, lets them put another file
    // in its place.
    const QString folder = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
    // The folder comes from the canonical path, so for a link it is the target's folder.
    struct stat dir = {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) == 0) {
        // The sticky bit keeps others from removing files they do not own: a folder with 1777
        // passes, one with 0775 warns.
        const bool othersReplace = (dir.st_mode & (S_IWGRP | S_IWOTH)) && !(dir.st_mode & S_ISVTX);
        if (othersReplace || ownedByOther(dir))
            found << QStringLiteral("aviso: %1: outros usuários podem trocar este arquivo (a "
                                    "pasta %2 tem permissões %3%4)")
                         .arg(shown, QDir::toNativeSeparators(folder), modeText(dir.st_mode),
                              ownedByOther(dir)
                                  ? QStringLiteral(" e pertence ao uid %1").arg(dir.st_uid)
                                  : QString());
    }
    return found;
}

} // namespace vorlane::FileTrust
