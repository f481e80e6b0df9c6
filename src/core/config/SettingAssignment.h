#pragma once

#include "RecordFields.h"
#include "editor/FormValuesView.h"

#include <QString>
#include <optional>

namespace vorlane {

// One FIELD=VALUE given for a write: the field's control takes the value as the user would
// type it into its box or pick it from its list, so that the write's own readings and
// checks decide about it afterwards. Field names, list entries and options match without
// regard to case or accents. Picking a data-bits entry rebuilds the parity list and
// selects its first entry, as in the window. A field that the board sets itself (MAC,
// Version, Connect), a control that the board's version leaves out of reach, a list entry
// that does not exist or a malformed assignment is refused here.
std::optional<FieldError> applySetting(FormValuesView &view, const QString &assignment);

// The field named by an assignment (the text before "="), by its own name when it is one
// (names match without regard to case or accents), for ordering.
QString settingFieldName(const QString &assignment);

// A malformed assignment or an unknown field (with the nearest field as a suggestion),
// checked without a board.
std::optional<FieldError> settingNameError(const QString &assignment);

// A setting's text (or the part of it taken for a field's name) as a message may quote it:
// one that starts with the name of a password field shows that name alone, so that no
// message ever shows a password, also when the "=" is missing or mistyped.
QString shownSettingText(const QString &text);

} // namespace vorlane
