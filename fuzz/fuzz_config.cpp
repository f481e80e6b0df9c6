// libFuzzer target: the configuration file reader on arbitrary bytes. Besides memory and
// undefined-behaviour errors (the sanitizers), it checks that whatever a file gives, saved
// again and read back, gives the same record, and that any 159 bytes survive a file whole.

#include "config/ConfigFile.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

using namespace vorlane;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkRoundTrip(const BoardConfig &record, bool withSecrets)
{
    const ConfigFileReading again = ConfigFile::fromJson(ConfigFile::toJson(record, withSecrets));
    check(again.contents.has_value());
    check(again.contents->hasPppoePass == withSecrets && again.contents->hasTcpPass == withSecrets);
    if (withSecrets) {
        check(again.contents->record == record);
        return;
    }
    // Without the passwords the target's stay.
    const BoardConfig merged = ConfigFile::applyTemplate(*again.contents, record, false);
    check(merged == record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ConfigFileReading reading = ConfigFile::fromJson(input);
    if (reading.contents) {
        checkRoundTrip(reading.contents->record, true);
        checkRoundTrip(reading.contents->record, false);
    } else {
        check(!reading.error.problem.isEmpty());
    }
    if (const auto record = BoardConfig::fromBytes(input)) {
        checkRoundTrip(*record, true);
        checkRoundTrip(*record, false);
    }
    return 0;
}
