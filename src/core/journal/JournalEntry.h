#pragma once

#include "config/ConfigFile.h"
#include "config/RecordChanges.h"
#include "protocol/BoardConfig.h"
#include "status/Outcome.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace vorlane {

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
    // A change that a watch saw and this tool did not make.
    inline static const QString Observed = QStringLiteral("observed");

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
    // What the outcome text words; none while unfinished, or in an entry stored before the
    // journal kept it whose text names more than the outcome.
    std::optional<Outcome> outcomeCode;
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

    // The fields that the record sent changes, in record order, as recordChanges() finds
    // them; a password by secretsChanged.
    QList<FieldChange> changes() const;
    // The record before as a configuration file without passwords, for a restore.
    std::optional<ConfigFileContents> fileBefore() const;
    // The record sent the same way, for what the board should still hold.
    std::optional<ConfigFileContents> fileSent() const;
};

// The newest finished entry, of entries newest first, that changed its board's record: a
// write or a restore that the board confirmed (one that no SETC confirmed left the record
// as it was) and that changed a field.
std::optional<JournalEntry> latestChange(const QList<JournalEntry> &entries);

} // namespace vorlane
