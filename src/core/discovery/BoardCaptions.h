#pragma once

#include "protocol/BoardConfig.h"
#include "protocol/RecordChoices.h"

#include <QString>

namespace vorlane {

// What the editor shows of a board's connection: "Conectado" or "Não Conectado".
QString connectionText(const BoardConfig &record);

} // namespace vorlane
