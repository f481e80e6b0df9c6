/*
 * Answers the password-character hint with the code of '*' and leaves every other hint to the
 * wrapped style.
 */
#include "PasswordStarStyle.h"

namespace vorlane {

int PasswordStarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                 QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return u'*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace vorlane
