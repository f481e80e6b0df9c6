#pragma once

#include <QString>
#include <QStringView>

namespace vorlane {

// The filters on typed characters of the settings boxes. They look at each typed character
// alone, never at the box's text; pasted text and text set by the code pass unfiltered.
enum class KeyFilterKind
{
    None,    // every typed character is discarded (read-only display boxes)
    Digit,   // backspace and 0-9
    Address, // backspace, "." and 0-9
    Hex,     // backspace, 0-9, A-F and a-f
};

// Whether every character of a typed text may reach the box. Control characters other
// than backspace (Enter, Escape, ...) are discarded by every filter.
bool acceptsTyped(KeyFilterKind kind, QStringView typed);

// The characters of a text committed by a dead key or an input method that the filter
// allows, each judged alone as if typed, in their order.
QString allowedCommitted(KeyFilterKind kind, QStringView committed);

} // namespace vorlane
