// Wall time of a 64 KiB firmware upload against the pauses that pace it (300 ms after the
// length prefix, 600 ms after each of the 64 chunks: 38.7 s). The goal is a ratio of at
// most 1.02. Runs the status window's logic headless against the board simulator, inside
// the test lab:
//
//   B=build/default; tools/lab/lab-run --boards 1 -- env
//       LAB_BOARD_SIM=$B/tools/board-sim/vorlane-board-sim $B/tests/firmware/bench_firmware_upload
//
// (one command line; the simulator's path may also come from the environment already)
//
// Prints the sender's time (connection made to the whole file sent and paused after),
// the stream's time as the board saw it (prefix to last byte) and the time to the
// outcome, and exits with 1 when the ratio misses the goal.
#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "firmware/FirmwareSender.h"
#include "status/OperationStatus.h"
#include "status/Pacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace vorlane;
using namespace vorlane::test;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!insideLab()) {
        std::fprintf(stderr, "run inside the test lab: tools/lab/lab-run --boards 1 -- ...\n");
        return 2;
    }
    const QString board = BoardSimProcess::labBoardIps().value(0);
    BoardSimProcess sim;
    if (!sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 2;
    }

    constexpr qint64 Size = 64 * 1024;
    constexpr qint64 Chunks = Size / 1024;
    constexpr double PacedMs = 300.0 + 600.0 * Chunks;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("fw.bin")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(Size, '\x5A')) != Size)
        return 2;
    file.close();

    SessionState session;
    session.operationState = OperationState::Uploading;
    session.firmwareFilePath = file.fileName();
    session.firmwareTargetAddress = board;
    OperationStatus status(session);
    BlockingPacer pacer;
    FirmwareSender sender(status, pacer, session.firmwareFilePath);
    QObject::connect(&status, &OperationStatus::upConnected, &sender, &FirmwareSender::start);

    QElapsedTimer clock;
    qint64 connectedAt = -1;
    qint64 senderDoneAt = -1;
    QObject::connect(&status.upSocket(), &QAbstractSocket::stateChanged, &status,
                     [&](QAbstractSocket::SocketState state) {
                         if (state == QAbstractSocket::ConnectedState)
                             connectedAt = clock.elapsed();
                     });
    // Connected after the status's own handler: runs once the blocking sender has returned.
    QObject::connect(&status.upSocket(), &QAbstractSocket::connected, &status,
                     [&] { senderDoneAt = clock.elapsed(); });
    clock.start();
    status.ShowMsg();
    while (!status.isFinished() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 outcomeAt = clock.elapsed();

    const auto end = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-end")), 5000);
    const auto prefix = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-prefix")), 100);
    const auto complete =
        sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-complete")), 100);
    if (!status.isFinished() || connectedAt < 0 || senderDoneAt < 0 || !end || !prefix ||
        !complete || status.text() != QStringLiteral("Carregamento de firmware completo")) {
        std::fprintf(stderr, "upload did not complete: %s\n", qPrintable(status.text()));
        return 2;
    }
    const double senderMs = double(senderDoneAt - connectedAt);
    const double wireMs = double(complete->value(QStringLiteral("t_us")).toInteger() -
                                 prefix->value(QStringLiteral("t_us")).toInteger()) /
                          1000.0;
    const double ratio = senderMs / PacedMs;
    std::printf("file: %lld bytes, %lld chunks; paced time %.0f ms\n", Size, Chunks, PacedMs);
    std::printf("sender (connect to done): %.0f ms, ratio %.4f (goal <= 1.02)\n", senderMs, ratio);
    std::printf("board (prefix to last byte): %.0f ms (the last pause comes after it)\n", wireMs);
    std::printf("show to outcome: %lld ms\n", outcomeAt);
    return ratio <= 1.02 ? 0 : 1;
}
