#pragma once

// The firmware command's surroundings for a lab test: the session with a selected board,
// the configuration link bound to port 5001, and the shared fake services (echo and file
// answers, informations, the status run headless to its end).

#include "BoardSimProcess.h"
#include "FakeServices.h"
#include "firmware/FirmwareUpload.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace vorlane::test {

class UploadFixture
{
public:
    explicit UploadFixture(int settleMs = 150, int boundMs = 120000)
        : services(settleMs, boundMs)
    {
        session.boardSelected = true;
        session.currentRecord = BoardConfig();
        session.currentRecord.setByte(0, 0x02);
        session.currentRecord.setByte(5, 0x5A);
        session.currentRecord.setU16(BoardConfig::Field::Port, 4001);
    }
    UploadFixture(const UploadFixture &) = delete;
    UploadFixture &operator=(const UploadFixture &) = delete;

    // A file of `size` bytes of random content in the fixture's directory.
    QString makeFile(qint64 size, const QString &name = QStringLiteral("fw.bin"))
    {
        QByteArray bytes(static_cast<qsizetype>(size), '\0');
        for (char &b : bytes)
            b = static_cast<char>(QRandomGenerator::global()->bounded(256));
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
            return {};
        contents = bytes;
        return file.fileName();
    }

    static UploadRequest controls(const QString &txtIP, bool direct = false,
                                  const QString &txtDirectIP = {})
    {
        return {direct, txtDirectIP, txtIP, {}};
    }

    // Runs the command to its end, as the window does.
    UploadFirmware::Result upload(const UploadRequest &request)
    {
        UploadFirmware command(session, link, services.services());
        command.start(request);
        if (!command.isFinished()) {
            QEventLoop loop;
            QObject::connect(&command, &UploadFirmware::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return command.result();
    }

    StatusRun &run() { return services.run(); }

    static QList<qint64> segments(const SimLine &end)
    {
        QList<qint64> out;
        for (const QJsonValue &v : end.value(QStringLiteral("segments")).toArray())
            out.append(v.toInteger());
        return out;
    }

    QTemporaryDir dir;
    SessionState session;
    ConfigLink link{session};
    FakeServices services;
    QByteArray contents;
};

} // namespace vorlane::test
