#include "CommissionRun.h"
#include "Console.h"
#include "ExitStatus.h"

namespace vorlane::cli {

// Stands in until the run itself is built on the engine.
int runCommission(const CommissionRunRequest &)
{
    Console::err(QStringLiteral("vorlane commission: execução ainda não disponível\n"));
    return TransferFailed;
}

} // namespace vorlane::cli
