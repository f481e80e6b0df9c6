#pragma once

#include <span>

class QToolBar;
class QWidget;

namespace vorlane {

// What assistive technology calls an input of the main window: the caption of its label
// without trailing blanks, and, where that caption stands more than once, what tells the
// two apart. Check boxes and option buttons carry their own captions and are not listed.
struct AccessibleName
{
    const char *control;
    const char *name;
    const char *description = nullptr;
};

std::span<const AccessibleName> accessibleNames();

// Gives every listed control below window its name and description, and every button of
// toolbar its caption as name and its tooltip as description.
void nameControls(QWidget &window, QToolBar &toolbar);

} // namespace vorlane
