#pragma once

#include "CommissionOutcome.h"
#include "config/RecordChanges.h"
#include "protocol/BoardConfig.h"
#include "protocol/ReplyOrigin.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vorlane {

// One board of a commissioning run, prepared before anything is sent: the board as the
// search found it, and what it must hold at the end.
struct CommissionJob
{
    // Free text of the plant, carried into results and reports, never sent.
    QString tag;
    QString location;
    // The record the board reported, and where its reply came in: its broadcasts go out
    // through that adapter.
    BoardConfig reported;
    ReplyOrigin origin;
    // The record to write. Empty, or held by the board already (holdsRecord), when nothing
    // is to be written.
    std::optional<BoardConfig> target;
    // The firmware to send after the write; empty for none. version: the version the board
    // must report after it ("2.2"); empty when it is not checked. A board that already
    // reports that version gets no upload.
    QString firmwarePath;
    QString firmwareVersion;
    // The firmware file's bytes, read once for the whole run (readFirmwareFiles): every board
    // gets the same image and the journal hashes those bytes. nullopt while not read, or when
    // the file could not be read.
    std::optional<QByteArray> firmwareBytes;

    bool needsWrite() const { return target && !holdsRecord(*target, reported); }
    // Whether the job sends its firmware to a board that reports record: there is a file,
    // and the board does not report the version asked for already.
    bool firmwareDueFor(const BoardConfig &record) const
    {
        return !firmwarePath.isEmpty() &&
               (firmwareVersion.isEmpty() || record.versionText() != firmwareVersion);
    }
    bool firmwareDue() const { return firmwareDueFor(reported); }
    // The image to stream: the bytes read, empty when there are none.
    QByteArray firmware() const { return firmwareBytes.value_or(QByteArray()); }
};

// Reads each firmware file that jobs name, once per file however many jobs name it, into the
// jobs that name it and hold no bytes yet. A front end reads them before it journals or
// starts the run; a file replaced afterwards changes nothing of the run.
void readFirmwareFiles(QList<CommissionJob> &jobs);

// The steps of one board, in their order.
enum class CommissionStep
{
    Write,      // SETT sent, waiting for its SETC
    Verify,     // searching until the board reports what it was sent
    Firmware,   // the stream is running
    RebootWait, // waiting for the board to answer after its firmware
};

// "Gravando", "Verificando", "Enviando firmware", "Aguardando reinício".
QString commissionStepText(CommissionStep step);
// "write", "verify", "firmware", "reboot": the names in machine-readable output.
QString commissionStepName(CommissionStep step);

// What a front end hears of a run, per board (job: the index in the run's list). Every
// call comes from the event loop; the observer must not start or stop the run from inside
// it.
class CommissionObserver
{
public:
    virtual ~CommissionObserver() = default;
    virtual void stepStarted(int job, CommissionStep step) = 0;
    // Bytes of the firmware stream sent so far, of total.
    virtual void stepProgress(int job, qint64 done, qint64 total) = 0;
    // A step's own outcome: Done when it went well.
    virtual void stepFinished(int job, CommissionStep step, const CommissionOutcome &outcome) = 0;
    // The board's outcome; nothing more happens to it in this run.
    virtual void boardFinished(int job, const CommissionOutcome &outcome) = 0;
};

} // namespace vorlane
