#include "FileSaver.h"

#include "PrivateFiles.h"

#include <QSaveFile>

namespace vorlane::FileSaver {
namespace {

constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner |
                                                    QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser;

bool failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool save(const QString &path, QByteArrayView bytes, Access access, QString *error)
{
    const PrivateFiles::Kind kind = PrivateFiles::kind(path);
    if (kind == PrivateFiles::Kind::Link)
        return failed(error, QStringLiteral("o destino é um link simbólico, e o programa não "
                                            "grava por um link; escolha o próprio arquivo"));
    if (kind == PrivateFiles::Kind::Other)
        return failed(error, QStringLiteral("o destino não é um arquivo comum"));
    const bool exists = kind == PrivateFiles::Kind::Regular;

    QSaveFile file(path);
    // Where the file system has no anonymous temporary files, the temporary file has a name
    // from its creation on: it is created for its owner alone. The tool writes files from
    // its one thread, so the guard changes nothing for anyone else.
    std::optional<QFileDevice::Permissions> usual;
    bool opened = false;
    {
        const PrivateFiles::CreationGuard guard;
        opened = file.open(QIODevice::WriteOnly);
        usual = guard.usualPermissions();
    }
    if (!opened)
        return failed(error, file.errorString());
    // Over an existing file the temporary file took that file's permissions; a configuration
    // is set back to its owner's before its first byte.
    if (access == Access::OwnerOnly && !file.setPermissions(OwnerReadWrite)) {
        file.cancelWriting();
        return failed(error, file.errorString());
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        file.cancelWriting();
        return failed(error, file.errorString());
    }
    // Filled: a new file may now have the permissions any other program would give it.
    if (access == Access::Usual && !exists && usual && !file.setPermissions(*usual)) {
        file.cancelWriting();
        return failed(error, file.errorString());
    }
    if (!file.commit())
        return failed(error, file.errorString());
    QString reason;
    if (access == Access::OwnerOnly && !PrivateFiles::keepToOwner(path, &reason))
        return failed(error, reason);
    return true;
}

} // namespace vorlane::FileSaver
