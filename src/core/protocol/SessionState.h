#pragma once

#include "OperationState.h"
#include "protocol/BoardConfig.h"

#include <QString>
#include <cstdint>

namespace vorlane {

// The values that the commands, the reply handling and the windows share for the whole run.
// Nothing of it is saved.
struct SessionState
{
    OperationStateHolder operationState;
    // The record of the board that the editor holds.
    BoardConfig currentRecord;
    // Whether the editor holds a listed board at all; write and upload need it.
    bool boardSelected = false;
    QString selectedBoardKey;
    // Interface index of the adapter the selected board answered on; its broadcast requests
    // go out there. 0: where the system routes them (a board found by the direct link).
    int selectedBoardAdapter = 0;
    // 1-based index of the next board row: 0 before the first search, 1 after a clear.
    std::int16_t nextRowIndex = 0;
    // Set when a request has gone out on the direct link.
    bool directRequestSent = false;
    QString firmwareFilePath;
    QString firmwareTargetAddress;
};

} // namespace vorlane
