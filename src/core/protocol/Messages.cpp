/*
 * Builds outgoing messages: each is a four-byte tag, copied without its terminating zero, followed
 * by the record's bytes; FIND goes out alone.
 */
#include "Messages.h"

namespace vorlane {

QByteArray findRequest()
{
    return QByteArray(Tag::FIND, TagSize);
}

QByteArray taggedRecord(const char *tag, const BoardConfig &record)
{
    return QByteArray(tag, TagSize) + record.toBytes();
}

QByteArray settRequest(const BoardConfig &record)
{
    return taggedRecord(Tag::SETT, record);
}

QByteArray firsRequest(const BoardConfig &record)
{
    return taggedRecord(Tag::FIRS, record);
}

QByteArray firmwareLengthPrefix(std::uint32_t length)
{
    QByteArray prefix(4, '\0');
    // Byte i takes bits 8*(3-i) up: 0x01020304 becomes 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        prefix[i] = static_cast<char>((length >> (8 * (3 - i))) & 0xFFu);
    return prefix;
}

} // namespace vorlane
