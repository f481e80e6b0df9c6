#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace vorlane {

class Pacer;
class StatusSession;

// Streams the firmware over the status session's connection once it is made: the
// length prefix, a 300 ms pause, then chunks of 1024 bytes with a 600 ms pause after each,
// moving the progress bar. The pacer lets events run after every send, so the board's
// close, a connection error or the Close button can come in between: the sender notices
// them at its next step. It never outlives the status session's operation: once that is
// unloaded (or destroyed), it stops without touching anything. The file is read whole when
// the stream begins, unless the caller gives the image it read already (one image for many
// boards).
//
// With a blocking pacer start() returns when the stream is over; with a timer pacer it
// returns after the first send and the rest runs from the event loop.
class FirmwareSender : public QObject
{
    Q_OBJECT

public:
    FirmwareSender(StatusSession &status, Pacer &pacer, const QString &filePath,
                   std::optional<QByteArray> image = std::nullopt, QObject *parent = nullptr);

    void start();
    bool isRunning() const { return m_step != Step::Stopped; }

    static constexpr qint64 ChunkSize = 1024;
    static constexpr unsigned long PrefixPauseMs = 300;
    static constexpr unsigned long ChunkPauseMs = 600;

private:
    enum class Step
    {
        Stopped,
        AfterPrefix,
        NextChunk,
    };

    // Runs steps until the stream is over or a pause hands the next one to the event loop.
    void resume();
    // One step; the pause to make before the next, or 0 once the sender has stopped.
    unsigned long perform();
    unsigned long sendPrefix();
    unsigned long sendChunk();
    bool send(const QByteArray &bytes);
    // Lets events run after a send; false when the upload is no longer ours to carry on.
    bool letEventsRun();
    bool stillOurs() const;
    void stop();
    unsigned long failurePath();

    QPointer<StatusSession> m_status;
    Pacer &m_pacer;
    QString m_filePath;
    std::optional<QByteArray> m_image;
    qint64 m_length = 0;
    qint64 m_sent = 0;
    Step m_step = Step::Stopped;
};

} // namespace vorlane
