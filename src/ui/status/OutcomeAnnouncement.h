#pragma once

class QLabel;
class QWidget;

namespace vorlane {

// Tells assistive technology that label now shows an outcome worth hearing: an alert on
// the label, and the outcome as the description of the button that takes the focus with
// it, which screen readers speak on focus.
void announceOutcome(QLabel &label, QWidget &focusButton);

} // namespace vorlane
