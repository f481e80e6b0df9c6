#pragma once

#include <cstdint>

namespace vorlane {

// The one global operation state; only these values are ever stored.
enum OperationState : std::int32_t
{
    Idle = 0,
    Searching = 1,
    Writing = 2,
    WriteDone = 3,
    Uploading = 4,
    UploadDone = 5,
};

} // namespace vorlane
