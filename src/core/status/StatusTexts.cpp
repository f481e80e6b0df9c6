#include "StatusTexts.h"

namespace vorlane {

Outcome statusOutcome(OperationState operationState, std::int16_t nextRowIndex)
{
    switch (operationState) {
    case Searching:
        return nextRowIndex == 1 ? Outcome::SearchWithoutResults : Outcome::SearchComplete;
    case Writing:
        return Outcome::WriteFailed;
    case WriteDone:
        return Outcome::WriteComplete;
    case Uploading:
        return Outcome::UploadFailed;
    case UploadDone:
        return Outcome::UploadComplete;
    case Idle:
    default:
        return Outcome::InvalidState;
    }
}

} // namespace vorlane
