// Writes the fuzz target's seed corpus: the messages of the protocol and their usual
// deviations (short, long, gated, other tags), one file each, into the given directory.

#include "SeedFiles.h"
#include "protocol/BoardConfig.h"
#include "protocol/Messages.h"

using namespace vorlane;

int main(int argc, char *argv[])
{
    using F = BoardConfig::Field;
    // Two records: a plain one with typical values, and a copy that differs only in the UDP gate
    // byte.
    BoardConfig record;
    record.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, 0xFF});
    record.setAddress(F::IP, {192, 168, 0, 7});
    record.setAddress(F::Subnet, {255, 255, 255, 0});
    record.setU16(F::Port, 1461);
    record.setByte(F::Speed, 0xF4);
    record.setByte(F::DataBits, 8);
    record.setByte(F::StopBits, 1);
    // The version takes two bytes, from F::Version and the byte after it.
    record.setByte(F::Version, 1);
    record.setByte(F::Version + 1, 2);
    // The text is exactly 32 bytes long, so it fills the whole field and leaves no terminating
    // zero inside it.
    record.setTextBytes(F::ServerDomain, 32, "abcdefghijklmnopqrstuvwxyz012345");
    // Bytes above 0x7F put the text codec to work on the record's text fields.
    record.setTextBytes(F::PPPoEID, 32, "usu\xE1rio\x80");
    record.setTextBytes(F::TCPPass, 8, "pass1234");
    BoardConfig gated = record;
    // A gate value from 1 to 9, such as 5, is the range where a UDP search reply is not taken as a
    // new board.
    gated.setByte(BoardConfig::UdpGateByte, 5);

    // One IMIN message, kept so that its shortened and lengthened variants come from the same
    // bytes.
    const QByteArray imin = taggedRecord(Tag::IMIN, record);
    // The short copy cuts the message at 162 bytes and the long one adds 37 trailing bytes, so the
    // seeds include lengths on both sides of the full message. The length 70000 is above 65535 and
    // so needs more than the two lowest bytes of the prefix.
    const fuzz::Seeds seeds = {
        {"find", findRequest()},
        {"imin", imin},
        {"imin-gated", taggedRecord(Tag::IMIN, gated)},
        {"imin-short", imin.first(162)},
        {"imin-long", imin + QByteArray(37, '\xEE')},
        {"setc", taggedRecord(Tag::SETC, record)},
        {"sett", settRequest(record)},
        {"firs", firsRequest(record)},
        {"prefix-70000", firmwareLengthPrefix(70000) + QByteArray(64, '\x5A')},
    };
    // Returns 2 when the command line is wrong and 1 when a file cannot be written.
    return fuzz::writeSeedFiles(argc, argv, "usage: make_seeds DIR\n", seeds);
}
