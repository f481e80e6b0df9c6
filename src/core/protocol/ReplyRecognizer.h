#pragma once

#include "BoardConfig.h"
#include "protocol/OperationState.h"

#include <QByteArrayView>

namespace vorlane {

enum class Transport
{
    Udp,
    Direct
};

struct RecognizedReply
{
    enum class Action
    {
        Discard,
        BoardAdd,
        BoardUpdate
    };
    Action action = Action::Discard;
    BoardConfig record; // meaningful unless action is Discard
};

// Decides what one received message means. Pure: the same bytes on the same socket in the
// same operation state always give the same answer. A search reply (IMIN) counts only while
// searching, and on UDP only when record byte 103 is 0 or above 9; a write confirmation
// (SETC) only while writing. Messages shorter than 163 bytes are no reply; bytes past 163
// are ignored.
RecognizedReply recognizeReply(QByteArrayView message, Transport transport,
                               std::int32_t operationState);

} // namespace vorlane
