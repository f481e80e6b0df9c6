/*
 * Judges text against a filter kind one character at a time. acceptsTyped rejects the whole text
 * if any character fails, and accepts an empty text. allowedCommitted keeps only the passing
 * characters, in order.
 */
#include "KeyFilterKind.h"

namespace vorlane {
namespace {

bool acceptsCode(KeyFilterKind kind, char16_t code)
{
    const bool backspace = code == 8;
    const bool digit = code >= u'0' && code <= u'9';
    switch (kind) {
    case KeyFilterKind::None:
        return false;
    case KeyFilterKind::Digit:
        return backspace || digit;
    case KeyFilterKind::Address:
        return backspace || digit || code == u'.';
    case KeyFilterKind::Hex:
        return backspace || digit || (code >= u'A' && code <= u'F') ||
               (code >= u'a' && code <= u'f');
    }
    // Reached only for a value outside the named kinds, which then discards like None.
    return false;
}

} // namespace

bool acceptsTyped(KeyFilterKind kind, QStringView typed)
{
    for (const QChar c : typed) {
        if (!acceptsCode(kind, c.unicode()))
            return false;
    }
    return true;
}

QString allowedCommitted(KeyFilterKind kind, QStringView committed)
{
    QString kept;
    for (const QChar c : committed) {
        if (acceptsCode(kind, c.unicode()))
            kept += c;
    }
    return kept;
}

} // namespace vorlane
