// libFuzzer target: the commissioning plan reader on arbitrary bytes. Besides memory and
// undefined-behaviour errors (the sanitizers), it checks that a plan it takes, written back
// in the list's conventions and read again, has the same columns and cells.

#include "commission/PlanReader.h"

#include <cstdint>
#include <cstdlib>

using namespace vorlane;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // No folder exists there: a Template or Firmware cell is refused without reading a file.
    const PlanReading reading =
        parsePlan(input, QStringLiteral("p.csv"), QStringLiteral("/nonexistent-fuzz-folder"));
    if (!reading.plan) {
        check(!reading.errors.isEmpty());
        return 0;
    }
    const PlanReading again = parsePlan(planCsv(*reading.plan), QStringLiteral("p.csv"),
                                        QStringLiteral("/nonexistent-fuzz-folder"));
    check(again.plan.has_value());
    check(again.plan->columns == reading.plan->columns);
    check(again.plan->rows.size() == reading.plan->rows.size());
    for (qsizetype i = 0; i < again.plan->rows.size(); ++i)
        check(again.plan->rows[i].cells == reading.plan->rows[i].cells);
    return 0;
}
