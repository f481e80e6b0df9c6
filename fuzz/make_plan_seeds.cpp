// Writes the plan reader's seed corpus: plans with either delimiter, a byte-order mark,
// quoted cells with line ends and doubled quotes, and a few refusals (unknown columns, files
// outside the plan's folder, control characters, text that is not UTF-8), one file each.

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
        {"paths", "MAC;Template;Firmware\n02:00:0A:4D:00:0B;/etc/passwd;../fw.bin\n"
                  "02:00:0A:4D:00:0C;.oculto/m.json;sub/../fw.bin\n"},
        {"controls", "MAC;Tag;Local\n02:00:0A:4D:00:0B;a\x01"
                     "b;\"x\ty\"\n"
                     "02:00:0A:4D:00:0C;\x7F;\xC2\x85\n"},
        {"latin1", "MAC;Local\n02:00:0A:4D:00:0B;Sala T\xE9"
                   "cnica\n"},
        {"bad-utf8", "MAC;Tag\n02:00:0A:4D:00:0B;\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82"},
    };
    return vorlane::fuzz::writeSeedFiles(argc, argv, "usage: make_plan_seeds DIR\n", seeds);
}
