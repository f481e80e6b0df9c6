#pragma once

#include <QString>
#include <cstdint>

namespace vorlane {

// The largest file that the stream's 32-bit length prefix can describe.
inline constexpr qint64 MaxFirmwareLength = 0xFFFFFFFFLL;

// Whether a chosen path names a file that exists; hidden files count as missing, and so
// does anything that is not a regular file.
bool firmwareFileExists(const QString &path);

namespace FirmwareText {

QString invalidAddress();
// "Não existe " followed by the path.
QString missingFile(const QString &path);
// The echo target did not answer: the target, the advice, a rule of 51 hyphens and the
// echo status text, with CR LF line breaks.
QString unreachable(const QString &echoTarget, const QString &echoStatusText);
// The file is too long for the stream's length prefix.
QString fileTooLarge(const QString &path);
// The board at the direct address did not take the request on port 1461 in time.
QString directRequestRefused(const QString &directAddress);

} // namespace FirmwareText

} // namespace vorlane
