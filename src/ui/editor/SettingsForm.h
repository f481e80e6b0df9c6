#pragma once

#include "WindowControls.h"
#include "ui_NetworkTab.h"
#include "ui_OptionsTab.h"
#include "ui_SerialTab.h"

#include <array>

class QFrame;
class QWidget;

namespace vorlane {

// The widgets of the settings editor: the three tab frames built from their forms, and the
// editor's controls on the main window. Gives every control its design-time state (fonts,
// limits, key filters, masks, backgrounds) beyond what the forms hold.
class SettingsForm
{
public:
    SettingsForm(const WindowControls &controls, QWidget *framesParent);

    // FrameTab(index), index 1 to 3.
    QFrame *frameTab(int index) const;
    QLineEdit *serialConfigCode(int k) const;
    QRadioButton *clientModeButton(int code) const;

    const WindowControls top;
    Ui::NetworkTab network;
    Ui::SerialTab serial;
    Ui::OptionsTab options;

private:
    void setUpFonts();
    void setUpWindowControls();
    void setUpBoxes();

    std::array<QFrame *, 3> m_frames{};
};

} // namespace vorlane
