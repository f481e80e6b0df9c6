#pragma once

#include "config/ConfigFile.h"
#include "protocol/BoardConfig.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace vorlane {

// One field that an entry changed, with its values in the forms of the configuration files.
// A password's values are never kept: secret holds and both values are null.
struct JournalChange
{
    QString field;
    QJsonValue before;
    QJsonValue after;
    bool secret = false;

    // "Port: 1001 → 2001", or "TCPPass: (alterada)".
    QString text() const;
    // {"field", "before", "after"}; a password as before null, after "(alterada)".
    QJsonObject toJson() const;
};

// The firmware file of an upload.
struct JournalFirmware
{
    QString name;
    qint64 size = 0;
    QString sha256; // lower-case hex

    // The file's name (without its folder), size and SHA-256; nullopt when it cannot be read.
    static std::optional<JournalFirmware> fromFile(const QString &path);
    // The same of bytes read from path: the image that was sent, whatever the file holds now.
    static JournalFirmware fromBytes(const QString &path, const QByteArray &bytes);
};

// One change sent to a board: stored as an intent before the request goes out and completed
// with its outcome afterwards. Neither record ever holds PPPoEPass or TCPPass.
struct JournalEntry
{
    inline static const QString Write = QStringLiteral("write");
    inline static const QString Firmware = QStringLiteral("firmware");
    inline static const QString Restore = QStringLiteral("restore");

    QUuid id;
    QDateTime timeUtc;
    QString userName;
    QString hostName;
    QString program;
    QString programVersion;
    QString operation;
    QString boardMac; // "02:1A:0B:C4:00:FF"
    QString tag;
    QString location;
    QString adapter; // "lab0 (10.77.0.1)", empty over the direct link
    // The "record" objects of the configuration files, without the passwords; empty when
    // there is none.
    QJsonObject recordBefore;
    QJsonObject recordSent;
    // The passwords that the record sent changes (their values are never stored).
    QStringList secretsChanged;
    // Empty while unfinished.
    QString outcome;
    bool verified = false;
    bool finished = false;
    std::optional<JournalFirmware> firmware;

    // A new entry of this run: a fresh id, the time now, this user, computer and program.
    static JournalEntry create(const QString &operation);

    // The board's record before and the record sent, both without the passwords; which
    // passwords change is kept apart.
    void setRecords(const BoardConfig &before, const BoardConfig &sent);
    // The board's record before only (an upload sends no record).
    void setRecordBefore(const BoardConfig &before);

    // The fields that the record sent changes, in record order.
    QList<JournalChange> changes() const;
    // The record before as a configuration file without passwords, for a restore.
    std::optional<ConfigFileContents> fileBefore() const;
};

} // namespace vorlane
