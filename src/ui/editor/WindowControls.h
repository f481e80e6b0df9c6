#pragma once

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vorlane {

// The controls of the settings editor that stand on the main window itself; the main
// window places them, the editor gives them their captions, limits, filters and rules.
struct WindowControls
{
    QLabel *Label5 = nullptr;
    QLineEdit *txtVersion = nullptr;
    QCheckBox *chkDebug = nullptr;
    QLineEdit *txtConnect = nullptr;
    QCheckBox *chkDirect = nullptr;
    QLineEdit *txtDirectIP = nullptr;
};

} // namespace vorlane
