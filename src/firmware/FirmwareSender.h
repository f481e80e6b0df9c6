#pragma once

#include <QFile>
#include <QPointer>

namespace vorlane {

class StatusSession;

// Streams the firmware file over the status window's connection once it is made: the
// length prefix, a 300 ms pause, then chunks of 1024 bytes with a 600 ms pause after each,
// moving the progress bar. Pending events run after every send, so the board's close, a
// connection error or the Close button can come in between: the sender notices them at its
// next step. It never outlives the status window's state: if the window has been unloaded
// (or destroyed), it closes the file and returns without touching anything.
class FirmwareSender
{
public:
    explicit FirmwareSender(StatusSession &status);

    void run();

    static constexpr qint64 ChunkSize = 1024;
    static constexpr unsigned long PrefixPauseMs = 300;
    static constexpr unsigned long ChunkPauseMs = 600;

private:
    bool send(const QByteArray &bytes);
    // Lets pending events run; false when the upload is no longer ours to carry on.
    bool processEvents();
    void failurePath();

    QPointer<StatusSession> m_status;
    QFile m_file;
};

} // namespace vorlane
