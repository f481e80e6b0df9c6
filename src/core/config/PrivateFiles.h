#pragma once

#include <QFileDevice>
#include <QString>
#include <optional>

namespace vorlane {

// Files that only their owner may read (configurations with their passwords, the journal),
// in the way each system offers: POSIX permissions 0600/0700, or on Windows an access list
// that names the owner alone. Each system builds its own implementation
// (PrivateFilesPosix.cpp, PrivateFilesWindows.cpp).
namespace PrivateFiles {

enum class Kind
{
    Missing,
    Regular,
    Link, // a symbolic link (on Windows also a junction), not followed
    Other,
};

Kind kind(const QString &path);

// Creates each missing folder of folder for its owner alone. False, with the reason.
bool makeFolders(const QString &folder, QString *error);

// Creates an empty file at path for its owner alone; an existing file is left as it is.
bool createEmpty(const QString &path, QString *error);

// Once a saved file is in place: where its temporary file could not be made its owner's
// alone from the start, it is made so now.
bool keepToOwner(const QString &path, QString *error);

// While it lives, the files this thread creates are created for their owner alone.
class CreationGuard
{
public:
    CreationGuard();
    ~CreationGuard();
    CreationGuard(const CreationGuard &) = delete;
    CreationGuard &operator=(const CreationGuard &) = delete;

    // What a new file would have had without the guard, where the system says it by
    // permissions; nullopt where a new file takes its folder's access list.
    std::optional<QFileDevice::Permissions> usualPermissions() const;

private:
    unsigned m_previous = 0;
};

} // namespace PrivateFiles
} // namespace vorlane
