#pragma once

// The firmware command's surroundings for a lab test: the session with a selected board,
// the configuration link bound to port 5001, the echo, file-dialog and information-box
// seams, and the status window driven to its end.

#include "../status/StatusWindowDriver.h"
#include "BoardSimProcess.h"
#include "app/InfoBox.h"
#include "firmware/FirmwareUpload.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <deque>
#include <memory>

namespace vorlane::test {

class UploadFixture
{
public:
    explicit UploadFixture(int settleMs = 150, int boundMs = 120000)
        : driver(std::make_unique<StatusWindowDriver>(settleMs, boundMs))
    {
        session.boardSelected = true;
        session.currentRecord = BoardConfig();
        session.currentRecord.setByte(0, 0x02);
        session.currentRecord.setByte(5, 0x5A);
        session.currentRecord.setU16(BoardConfig::Field::Port, 4001);
        setInfoHook([this](const QString &prompt) { infos.append(prompt); });
        setEchoHook([this](const QString &address, EchoReply &reply) {
            echoTargets.append(address);
            reply.status = echoStatus;
            return echoStatus;
        });
        setFirmwareFileHook([this](QWidget *) -> std::optional<QString> {
            ++dialogOpens;
            if (fileAnswers.empty())
                return std::nullopt;
            const std::optional<QString> answer = fileAnswers.front();
            fileAnswers.pop_front();
            return answer;
        });
    }
    ~UploadFixture()
    {
        setInfoHook({});
        setEchoHook({});
        setFirmwareFileHook({});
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

    UploadControls controls(const QString &txtIP, bool direct = false,
                            const QString &txtDirectIP = {})
    {
        UploadControls c;
        c.chkDirect = direct;
        c.txtDirectIP = txtDirectIP;
        c.txtIP = txtIP;
        c.focusTxtIP = [this] {
            ++focusCalls;
        };
        c.owner = &owner;
        return c;
    }

    void upload(const UploadControls &c) { UploadFirmware(c, session, link); }

    StatusRun &run() { return driver->run; }

    static QList<qint64> segments(const SimLine &end)
    {
        QList<qint64> out;
        for (const QJsonValue &v : end.value(QStringLiteral("segments")).toArray())
            out.append(v.toInteger());
        return out;
    }

    QTemporaryDir dir;
    QWidget owner;
    SessionState session;
    ConfigLink link{session};
    std::unique_ptr<StatusWindowDriver> driver;
    QByteArray contents;
    QStringList infos;
    QStringList echoTargets;
    std::int32_t echoStatus = EchoStatusSuccess;
    std::deque<std::optional<QString>> fileAnswers;
    int dialogOpens = 0;
    int focusCalls = 0;
};

} // namespace vorlane::test
