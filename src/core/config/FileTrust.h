#pragma once

#include <QString>
#include <QStringList>

namespace vorlane {

// A file that decides what is written to a board (a configuration: the addresses and
// passwords of the next write; a firmware) should be changeable by its user alone. Every
// reader of such a file asks here, and warns with each text (a warning, not a refusal: the
// user may know better).
namespace FileTrust {

// Why other users could have changed the file at path, one text each, naming the file: it is
// writable by its group or by everyone, it belongs to someone who is neither this user nor
// root, or its folder lets others replace it. Empty when none of these holds or the file
// cannot be examined (reading it then fails on its own). On Windows the same questions are
// asked of the access lists (FileTrustWindows.cpp; docs/files.md says what they leave out).
QStringList warnings(const QString &path);

} // namespace FileTrust
} // namespace vorlane
