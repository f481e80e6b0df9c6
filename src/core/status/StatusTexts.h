#pragma once

#include "protocol/OperationState.h"

#include <QString>
#include <cstdint>

namespace vorlane {

// What a board operation came to, as its status shows it once it is over.
enum class StatusOutcome
{
    SearchWithoutResults,
    SearchComplete,
    WriteFailed,
    WriteComplete,
    UploadFailed,
    UploadComplete,
    InvalidState,
};

// The outcome for an operation state. A search counts as without results while no board has
// been added since it cleared the list (the next row index is still 1).
StatusOutcome statusOutcome(OperationState operationState, std::int16_t nextRowIndex);

} // namespace vorlane

namespace vorlane::StatusText {

// The working texts of the status window. The search's carries a blank at its end.
inline QString design()
{
    return QStringLiteral("Waiting ...");
}
inline QString searching()
{
    return QStringLiteral("Processando ... ");
}
inline QString working()
{
    return QStringLiteral("Processando ...");
}
inline QString waiting()
{
    return QStringLiteral("Aguardando ...");
}

// The text the status window shows for an outcome: the one place it is worded.
QString outcome(StatusOutcome outcome);
inline QString outcome(OperationState operationState, std::int16_t nextRowIndex)
{
    return outcome(statusOutcome(operationState, nextRowIndex));
}

} // namespace vorlane::StatusText
