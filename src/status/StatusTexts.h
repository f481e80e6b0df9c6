#pragma once

#include <QString>
#include <cstdint>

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

// The outcome shown for an operation state. A search counts as without results while no
// board has been added since it cleared the list (the next row index is still 1).
QString outcome(std::int32_t operationState, std::int16_t nextRowIndex);

} // namespace vorlane::StatusText
