/*
 * Maps the operation state at the end of an operation to the outcome the status shows.
 */
#include "StatusTexts.h"

namespace vorlane {

Outcome statusOutcome(OperationState operationState, std::int16_t nextRowIndex)
{
    switch (operationState) {
    case OperationState::Searching:
        // Index 1 means the search added no board to its cleared list.
        return nextRowIndex == 1 ? Outcome::SearchWithoutResults : Outcome::SearchComplete;
    case OperationState::Writing:
        // A state still Writing when the status closes means the write never reached WriteDone.
        return Outcome::WriteFailed;
    case OperationState::WriteDone:
        return Outcome::WriteComplete;
    case OperationState::Uploading:
        return Outcome::UploadFailed;
    case OperationState::UploadDone:
        return Outcome::UploadComplete;
    case OperationState::Idle:
    default:
        return Outcome::InvalidState;
    }
}

} // namespace vorlane
