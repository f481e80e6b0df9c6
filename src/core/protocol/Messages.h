#pragma once

#include "BoardConfig.h"

#include <QByteArray>
#include <cstdint>

namespace vorlane {

// Ports of the board configuration protocol and of the firmware stream.
inline constexpr std::uint16_t BoardUdpPort = 1460;
inline constexpr std::uint16_t ToolUdpPort = 5001;
inline constexpr std::uint16_t DirectPort = 1461;
inline constexpr std::uint16_t FirmwarePort = 1470;
inline constexpr char BroadcastAddress[] = "255.255.255.255";

// A reply is a four-letter tag followed by one record: 163 bytes.
inline constexpr int TagSize = 4;
inline constexpr int MessageSize = TagSize + BoardConfig::Size;

namespace Tag {
inline constexpr char FIND[] = "FIND";
inline constexpr char IMIN[] = "IMIN";
inline constexpr char SETT[] = "SETT";
inline constexpr char SETC[] = "SETC";
inline constexpr char FIRS[] = "FIRS";
} // namespace Tag

QByteArray findRequest();
QByteArray settRequest(const BoardConfig &record);
QByteArray firsRequest(const BoardConfig &record);
// A tag followed by a record; what the boards send back (IMIN, SETC).
QByteArray taggedRecord(const char *tag, const BoardConfig &record);

// The firmware stream starts with the file's length, unsigned 32-bit, high byte first.
QByteArray firmwareLengthPrefix(std::uint32_t length);

} // namespace vorlane
