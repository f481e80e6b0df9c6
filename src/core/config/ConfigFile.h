#pragma once

#include "RecordFields.h"
#include "protocol/BoardConfig.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorlane {

// A board's configuration saved as a file: a JSON object with the format's name and
// version and every field of the record by name (docs/config-format.md). The passwords
// PPPoEPass and TCPPass are in it only when asked for.
struct ConfigFileContents
{
    BoardConfig record;
    // Whether the file held the passwords; a file without them leaves the target's.
    bool hasPppoePass = false;
    bool hasTcpPass = false;
};

// What is wrong with a file: the field (empty for the document as a whole) and the problem.
using ConfigFileError = FieldError;

struct ConfigFileReading
{
    std::optional<ConfigFileContents> contents;
    ConfigFileError error; // when contents is empty
    // Why others could have changed the file (FileTrust), for the user to be warned.
    QStringList warnings;
};

namespace ConfigFile {

inline constexpr char FormatName[] = "vorlane-config";
inline constexpr int FormatVersion = 1;

QByteArray toJson(const BoardConfig &record, bool withSecrets);
// The "record" object of a file: every field by name.
QJsonObject recordObject(const BoardConfig &record, bool withSecrets);
// Reads a whole file. Every field but the two passwords must be present and valid; an
// unknown field or format version is an error.
ConfigFileReading fromJson(QByteArrayView json);

// Writes the file readable by its owner only, atomically, through FileSaver (no symbolic
// link, nothing but a regular file). False, with the reason.
bool save(const QString &path, const BoardConfig &record, bool withSecrets, QString *error);
// Reads a file from disk; a file that cannot be read is an error of the document. A file
// that other users could have changed is read, with its warnings.
ConfigFileReading load(const QString &path);

// A file used as a template for a board: the board keeps its MAC (a board takes only a
// record with its own), its Version, its IP unless ipFromFile, and each password that the
// file does not hold. Everything else comes from the file.
BoardConfig applyTemplate(const ConfigFileContents &file, const BoardConfig &target,
                          bool ipFromFile);

} // namespace ConfigFile
} // namespace vorlane
