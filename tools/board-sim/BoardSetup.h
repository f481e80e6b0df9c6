#pragma once

#include "protocol/BoardConfig.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace vorlane::sim {

// How a simulated board misbehaves. Everything is off by default: the board answers every
// request at once, whole and once.
struct BoardFaults
{
    bool silent = false;    // receives and logs, never answers
    bool twice = false;     // every reply goes out twice
    bool split = false;     // a TCP reply goes out in two segments with a pause between
    int splitAt = 81;       // bytes in the first segment
    int splitPauseMs = 100; // the pause between the two segments
    int delayMs = 0;        // every reply waits this long
    int replyLength = 163;  // bytes of a reply: cut short, or padded with 0xEE
    std::optional<std::uint8_t> byte103; // forced into the record of every reply
    std::optional<QByteArray> replyTag;  // replaces IMIN and SETC in replies
    bool foreignSetc = false;       // a SETT for another MAC gets a SETC with the board's record
    bool keepOpen = false;          // the 1461 connection stays open after the reply
    bool refuseFirmware = false;    // nothing listens on 1470
    int firmwareAfterFirsMs = -1;   // >= 0: 1470 listens only from this long after a FIRS,
                                    // until it has taken one connection
    qint64 firmwareCloseAfter = -1; // close the stream after this many bytes (prefix included)
    bool firmwareReset = false;     // ... by a reset instead of an orderly close
    bool firmwareHold = false;      // never close the firmware connection
    std::optional<bool> replyBroadcast; // per board; else the command line's choice
    int settSkip = 0;      // the first K SETTs for the board's MAC are lost: not taken, no SETC
    int settStale = 0;     // the next K SETTs for its MAC: not taken, SETC with the record held
    int rebootMs = -1;     // >= 0: silent this long after a whole firmware stream (a reboot)
    int rebootAfterMs = 0; // the reboot begins this long after the stream
    std::optional<std::uint16_t> rebootVersion; // the version reported after it (major << 8)
    int dropPercent = 0;                        // this share of UDP replies is lost, at random
    // Board options applied this many milliseconds after the board is ready, or after its
    // first request.
    QList<std::pair<int, QString>> later;
    bool laterFromFirstRequest = false;
};

struct BoardSetup
{
    QHostAddress address;
    BoardConfig record;
    BoardFaults faults;
};

// The record a board starts with when nothing else is given: MAC 02:00 followed by the four
// bytes of its address, its address as IP, server mode, port 4001, 9600 bit/s 8N1,
// version 2.1 (both version-dependent features present).
BoardConfig defaultRecord(const QHostAddress &address);

// Applies one option ("key=value", or a bare fault name) to a board. Returns the error
// text when the option is not understood.
std::optional<QString> applyBoardOption(BoardSetup &setup, const QString &option);

// Splits an option list at commas; "\," is a comma inside a value.
QStringList splitOptions(const QString &text);

// A readable one-line summary of a board: address, MAC, version and faults.
QString describeBoard(const BoardSetup &setup);

} // namespace vorlane::sim
