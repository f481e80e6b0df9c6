// Writes the plan reader's seed corpus: plans with either delimiter, a byte-order mark,
// quoted cells with line ends and doubled quotes, and a few refusals, one file each.

#include "SeedFiles.h"

int main(int argc, char *argv[])
{
    const vorlane::fuzz::Seeds seeds = {
        {"semicolons", "MAC;Tag;Local;IP;Subnet;GW;Speed;Parity\n"
                       "02:00:0A:4D:00:0B;Bomba 1;Sala;192.168.0.20;255.255.255.0;192.168.0.1;"
                       "9600;Par\n02:00:0A:4D:00:0C;;;;;;19200;\n"},
        {"commas-bom-crlf", "\xEF\xBB\xBFMAC,Tag,Port,FirmwareVersion\r\n"
                            "02:00:0A:4D:00:0B,\"a, \"\"b\"\"\",4002,2.2\r\n"},
        {"quoted-newline", "MAC;Local\n02:00:0A:4D:00:0B;\"linha 1\r\nlinha 2\"\n"},
        {"refusals", "MAC;TCPPass;Sped\n02:00:0A:4D:00:0B;x;1\n02:00:0A:4D:00:0B;;\n"},
        {"files", "MAC;Template;Firmware\n02:00:0A:4D:00:0B;modelo.json;fw.bin\n"},
    };
    return vorlane::fuzz::writeSeedFiles(argc, argv, "usage: make_plan_seeds DIR\n", seeds);
}
