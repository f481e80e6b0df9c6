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

// What one received message is, whatever the session is doing.
struct ClassifiedReply
{
    enum class Kind
    {
        None,              // no reply of a board
        SearchReply,       // IMIN: a board reports its record
        WriteConfirmation, // SETC: a board confirms the record it was sent
    };
    Kind kind = Kind::None;
    BoardConfig record; // meaningful unless kind is None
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

// Decides what one received message is. Pure: the same bytes on the same socket always give
// the same answer. On UDP a search reply counts only when record byte 103 is 0 or above 9.
// Messages shorter than 163 bytes are no reply; bytes past 163 are ignored.
ClassifiedReply classifyReply(QByteArrayView message, Transport transport);

// What a session in this state does with a reply: a search reply counts only while searching,
// a write confirmation only while writing.
RecognizedReply acceptReply(const ClassifiedReply &reply, OperationState state);

// Both steps, for a session's socket.
inline RecognizedReply recognizeReply(QByteArrayView message, Transport transport,
                                      OperationState state)
{
    return acceptReply(classifyReply(message, transport), state);
}

} // namespace vorlane
