#include "StatusTexts.h"

namespace vorlane {

StatusOutcome statusOutcome(OperationState operationState, std::int16_t nextRowIndex)
{
    switch (operationState) {
    case Searching:
        return nextRowIndex == 1 ? StatusOutcome::SearchWithoutResults
                                 : StatusOutcome::SearchComplete;
    case Writing:
        return StatusOutcome::WriteFailed;
    case WriteDone:
        return StatusOutcome::WriteComplete;
    case Uploading:
        return StatusOutcome::UploadFailed;
    case UploadDone:
        return StatusOutcome::UploadComplete;
    case Idle:
    default:
        return StatusOutcome::InvalidState;
    }
}

} // namespace vorlane

namespace vorlane::StatusText {

QString outcome(StatusOutcome outcome)
{
    switch (outcome) {
    case StatusOutcome::SearchWithoutResults:
        return QStringLiteral("Procura sem resultados");
    case StatusOutcome::SearchComplete:
        return QStringLiteral("Procura completa");
    case StatusOutcome::WriteFailed:
        return QStringLiteral("Falha ao gravar");
    case StatusOutcome::WriteComplete:
        return QStringLiteral("Gravação completa");
    case StatusOutcome::UploadFailed:
        return QStringLiteral("Falha ao carregar firmware");
    case StatusOutcome::UploadComplete:
        return QStringLiteral("Carregamento de firmware completo");
    case StatusOutcome::InvalidState:
        break;
    }
    return QStringLiteral("Estado inválido");
}

} // namespace vorlane::StatusText
