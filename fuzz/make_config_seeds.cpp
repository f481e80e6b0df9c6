// Writes the configuration reader's seed corpus: exports of a few records, with and without
// the passwords, and texts that need the hex form, one file each, into the given directory.

#include "SeedFiles.h"
#include "config/ConfigFile.h"

using namespace vorlane;

int main(int argc, char *argv[])
{
    using F = BoardConfig::Field;
    BoardConfig record;
    record.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, 0xFF});
    record.setAddress(F::IP, {192, 168, 0, 7});
    record.setU16(F::Port, 1461);
    record.setByte(F::Speed, 0xF4);
    record.setByte(F::DataBits, 8);
    record.setByte(F::StopBits, 1);
    record.setByte(F::Version, 2);
    record.setByte(F::Version + 1, 1);
    record.setTextBytes(F::ServerDomain, 32, "servidor.example");
    record.setTextBytes(F::PPPoEPass, 32, "senha\xE7");
    record.setTextBytes(F::TCPPass, 8, "12345678");
    BoardConfig odd = record;
    odd.setByte(F::Speed, 0);
    odd.setByte(F::Flow, 7);
    odd.setByte(F::DNSEnable, 2);
    odd.setByte(F::PPPoEID + 20, 0x41);

    const fuzz::Seeds seeds = {
        {"plain", ConfigFile::toJson(record, false)},
        {"secrets", ConfigFile::toJson(record, true)},
        {"raw-values", ConfigFile::toJson(odd, true)},
        {"zero", ConfigFile::toJson(BoardConfig(), true)},
        {"record-bytes", odd.toBytes()},
    };
    return fuzz::writeSeedFiles(argc, argv, "usage: make_config_seeds DIR\n", seeds);
}
