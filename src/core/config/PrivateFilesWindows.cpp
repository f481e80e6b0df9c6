/*
 * Makes files and folders their owner's alone on Windows, through access lists built by
 * WindowsSecurity::OwnerOnly. Folders, made outermost first, and new files get the owner-only list
 * when they are created. A file saved through a temporary file gets that list afterwards, in
 * keepToOwner. CreationGuard does nothing here, and usualPermissions reports nullopt because new
 * files inherit their folder's list.
 */
#include "PrivateFiles.h"
#include "WindowsSecurity.h"

#include <QDir>
#include <QFileInfo>

namespace vorlane::PrivateFiles {
namespace {

std::wstring nativeName(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString lastError()
{
    return qt_error_string(static_cast<int>(GetLastError()));
}

} // namespace

Kind kind(const QString &path)
{
    const QFileInfo info(path);
    // Links are tested before exists(), so a link whose target is gone is still reported as Link
    // rather than Missing.
    if (info.isSymbolicLink() || info.isJunction())
        return Kind::Link;
    if (!info.exists())
        return Kind::Missing;
    return info.isFile() ? Kind::Regular : Kind::Other;
}

bool makeFolders(const QString &folder, QString *error)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    // As on POSIX, parents are created first and the recursion ends at a folder or at a path that
    // is its own parent.
    if (parent != folder && !makeFolders(parent, error))
        return false;
    // Created with the owner's entry alone, which the files made in it inherit.
    WindowsSecurity::OwnerOnly owner;
    // When the owner's identity cannot be built, the folder is created with null attributes, which
    // gives default security, rather than failing.
    if (!CreateDirectoryW(nativeName(folder).c_str(),
                          owner.isValid() ? owner.attributes() : nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        *error = QStringLiteral("não foi possível criar a pasta %1: %2")
                     .arg(QDir::toNativeSeparators(folder), lastError());
        return false;
    }
    return true;
}

bool createEmpty(const QString &path, QString *error)
{
    WindowsSecurity::OwnerOnly owner;
    // Unlike makeFolders, a file is never created without the owner-only list.
    if (!owner.isValid()) {
        *error = QStringLiteral("não foi possível criar o arquivo: a conta deste programa não "
                                "foi identificada");
        return false;
    }
    // CREATE_NEW refuses an existing path, leaving its contents and access list untouched; share
    // mode 0 lets no one else open the file while this handle is open.
    const HANDLE file = CreateFileW(nativeName(path).c_str(), GENERIC_WRITE, 0, owner.attributes(),
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // An existing file is success, the same outcome as EEXIST in the POSIX version.
        if (GetLastError() == ERROR_FILE_EXISTS)
            return true;
        *error = QStringLiteral("não foi possível criar o arquivo: %1").arg(lastError());
        return false;
    }
    CloseHandle(file);
    return true;
}

bool keepToOwner(const QString &path, QString *error)
{
    // Qt's temporary file took its folder's access list; the saved file gets the owner's
    // entry alone.
    return WindowsSecurity::OwnerOnly().apply(path, error);
}

CreationGuard::CreationGuard() = default;

CreationGuard::~CreationGuard() = default;

std::optional<QFileDevice::Permissions> CreationGuard::usualPermissions() const
{
    return std::nullopt;
}

} // namespace vorlane::PrivateFiles
