#pragma once

class QToolBar;
class QWidget;

namespace vorlane {

// Makes the toolbar's buttons reachable with Tab and chains the window's controls in the
// order they are read: the top row, the board list, the tab strip and the shown tab's
// controls, the direct search, then the toolbar.
void setUpKeyboardOrder(QWidget &window, QToolBar &toolbar);

} // namespace vorlane
