#pragma once

namespace vorlane {

// Assistive technology takes a plain top-level widget for a filler; the main window is
// presented as a window. Installs the interface factory once; call before the window is
// first queried.
void installMainWindowAccessible();

} // namespace vorlane
