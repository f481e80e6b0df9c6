#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vorlane {

// Text fields of the record hold one byte per character in the Windows-1252 code page,
// both ways, so that a text written by the tool reads back the same.
namespace TextCodec {

QString decode(QByteArrayView bytes);
// nullopt when a character has no byte in the code page; nothing is replaced silently.
std::optional<QByteArray> encode(const QString &text);

} // namespace TextCodec
} // namespace vorlane
