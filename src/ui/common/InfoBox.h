#pragma once

#include <QString>

namespace vorlane {

// The tool's one information box: the prompt, the information icon, OK, and the title
// "Kalvor Zel Information", brought to the foreground; returns when the user presses OK.
void ShowInfo(const QString &prompt);

} // namespace vorlane
