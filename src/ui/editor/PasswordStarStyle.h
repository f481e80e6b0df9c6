#pragma once

#include <QProxyStyle>

namespace vorlane {

// Masks password boxes with "*" on every platform instead of the platform's own bullet.
class PasswordStarStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace vorlane
