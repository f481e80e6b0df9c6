#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vorlane {

// The tool's one information box: the prompt, the information icon, OK, and the title
// "Kalvor Zel Information". Tests install a hook that records the prompt instead of
// opening the modal box.
void ShowInfo(const QString &prompt);

using InfoHook = std::function<void(const QString &prompt)>;
// Installs a replacement for the modal box; an empty hook restores the box.
void setInfoHook(InfoHook hook);

} // namespace vorlane
