/*
 * Copies the label's text into the button's accessible description, then sends an Alert event for
 * the label.
 */
#include "OutcomeAnnouncement.h"

#include <QAccessible>
#include <QLabel>

namespace vorlane {

void announceOutcome(QLabel &label, QWidget &focusButton)
{
    focusButton.setAccessibleDescription(label.text());
    QAccessibleEvent alert(&label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace vorlane
