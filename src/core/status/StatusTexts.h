#pragma once

#include "Outcome.h"
#include "protocol/OperationState.h"

#include <QString>
#include <cstdint>

namespace vorlane {

// The outcome for an operation state, as the status shows it once the operation is over. A
// search counts as without results while no board has been added since it cleared the list
// (the next row index is still 1).
Outcome statusOutcome(OperationState operationState, std::int16_t nextRowIndex);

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

// The text the status window shows for an outcome.
inline QString outcome(Outcome outcome)
{
    return Outcomes::text(outcome);
}
inline QString outcome(OperationState operationState, std::int16_t nextRowIndex)
{
    return outcome(statusOutcome(operationState, nextRowIndex));
}

} // namespace vorlane::StatusText
