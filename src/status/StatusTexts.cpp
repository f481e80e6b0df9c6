/*
 * Maps the operation state at the end of a board operation to its outcome text.
 */
#include "StatusTexts.h"

#include "protocol/OperationState.h"

namespace vorlane::StatusText {

QString outcome(std::int32_t operationState, std::int16_t nextRowIndex)
{
    switch (operationState) {
    case Searching:
        // nextRowIndex 1 means nothing was added after the search cleared the list.
        return nextRowIndex == 1 ? QStringLiteral("Procura sem resultados")
                                 : QStringLiteral("Procura completa");
    case Writing:
        // Writing and Uploading read as failures, the two Done states as complete.
        return QStringLiteral("Falha ao gravar");
    case WriteDone:
        return QStringLiteral("Gravação completa");
    case Uploading:
        return QStringLiteral("Falha ao carregar firmware");
    case UploadDone:
        return QStringLiteral("Carregamento de firmware completo");
    // Idle and any unknown value give the invalid-state text.
    case Idle:
    default:
        return QStringLiteral("Estado inválido");
    }
}

} // namespace vorlane::StatusText
