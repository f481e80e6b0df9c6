#include "ReplyRecognizer.h"

#include "Messages.h"

namespace vorlane {

RecognizedReply recognizeReply(QByteArrayView message, Transport transport,
                               std::int32_t operationState)
{
    RecognizedReply reply;
    if (message.size() < MessageSize)
        return reply;
    const QByteArrayView tag = message.first(TagSize);
    const auto record = BoardConfig::fromBytes(message.sliced(TagSize, BoardConfig::Size));
    if (!record)
        return reply;

    if (tag == QByteArrayView(Tag::IMIN, TagSize) && operationState == Searching) {
        const std::uint8_t gate = record->byte(BoardConfig::UdpGateByte);
        if (transport == Transport::Direct || gate == 0 || gate > 9)
            reply = {RecognizedReply::Action::BoardAdd, *record};
    } else if (tag == QByteArrayView(Tag::SETC, TagSize) && operationState == Writing) {
        reply = {RecognizedReply::Action::BoardUpdate, *record};
    }
    return reply;
}

} // namespace vorlane
