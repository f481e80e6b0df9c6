/*
 * Recognises board replies in two steps: classifyReply reads the tag and record from the bytes
 * alone, and acceptReply weighs that against the session's operation state, so a reply outside its
 * state is discarded.
 */
#include "ReplyRecognizer.h"

#include "Messages.h"

namespace vorlane {

ClassifiedReply classifyReply(QByteArrayView message, Transport transport)
{
    ClassifiedReply reply;
    if (message.size() < MessageSize)
        return reply;
    const QByteArrayView tag = message.first(TagSize);
    // A record that fromBytes rejects makes the whole message no reply, whatever its tag.
    const auto record = BoardConfig::fromBytes(message.sliced(TagSize, BoardConfig::Size));
    if (!record)
        return reply;

    if (tag == QByteArrayView(Tag::IMIN, TagSize)) {
        const std::uint8_t gate = record->byte(BoardConfig::UdpGateByte);
        // Over UDP gate 5 is dropped while gate 0 or 10 counts; over the direct link any gate
        // counts.
        if (transport == Transport::Direct || gate == 0 || gate > 9)
            reply = {ClassifiedReply::Kind::SearchReply, *record};
    } else if (tag == QByteArrayView(Tag::SETC, TagSize)) {
        reply = {ClassifiedReply::Kind::WriteConfirmation, *record};
    }
    return reply;
}

RecognizedReply acceptReply(const ClassifiedReply &reply, OperationState state)
{
    switch (reply.kind) {
    case ClassifiedReply::Kind::SearchReply:
        if (state == OperationState::Searching)
            return {RecognizedReply::Action::BoardAdd, reply.record};
        break;
    case ClassifiedReply::Kind::WriteConfirmation:
        if (state == OperationState::Writing)
            return {RecognizedReply::Action::BoardUpdate, reply.record};
        break;
    case ClassifiedReply::Kind::None:
        break;
    }
    return {};
}

} // namespace vorlane
