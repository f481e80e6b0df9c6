/*
 * Maps a record's connected flag to one of two Portuguese captions.
 */
#include "BoardCaptions.h"

namespace vorlane {

QString connectionText(const BoardConfig &record)
{
    return record.connected() ? QStringLiteral("Conectado") : QStringLiteral("Não Conectado");
}

} // namespace vorlane
