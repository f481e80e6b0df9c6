#pragma once

#include "WindowControls.h"
#include "editor/RecordDisplay.h"
#include "editor/SettingsSource.h"
#include "protocol/BoardConfig.h"
#include "protocol/SessionState.h"

#include <QObject>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLineEdit;
class QWidget;

namespace vorlane {

class BoardDiscovery;
class SettingsForm;
class SettingsFormView;

// The settings editor of the main window: the three tab frames over the tab strip, the
// editor's controls on the window itself, their rules, the display of a board's record and
// what the write reads from the controls.
class SettingsEditor : public QObject, public SettingsSource
{
public:
    // Creates FrameTab_1 to FrameTab_3 (hidden) as children of framesParent and gives them
    // and the window controls their design-time state, key filters and rules.
    SettingsEditor(const WindowControls &controls, QWidget *framesParent,
                   QObject *parent = nullptr);
    ~SettingsEditor() override;

    // Start-up: the five serial lists get their entries; none is selected.
    void fillChoiceLists();
    // Start-up: every frame at tabStrip's top left + (8, 24); tab 1 is shown.
    void placeTabFrames(const QRect &tabStrip);
    // Start-up: the direct-search address box is disabled with the grey-text background.
    void disableDirectAddress();
    // A click of the tab strip: n is the 1-based index of its selected tab.
    void switchToTab(int n);
    int tabIndex() const { return m_tabIndex; }
    QFrame *frameTab(int index) const;

    // The row-click handling: takes the board under key into the session and shows its
    // record. False when a field could not be shown (the display stopped there): the
    // caller tells the user.
    bool showBoard(SessionState &session, BoardDiscovery &discovery, const QString &key);
    // Shows a record in the controls as a display does, rules and gates included. False
    // when a field could not be shown (the display stopped there): the caller tells the user.
    bool showRecord(const BoardConfig &record);
    FormValues values() const override;
    RequestRoute route() const override;
    // Moves the focus to the address box when it can take it: enabled, and on the tab that
    // is shown. Every address box stands on the network tab.
    void focusAddressBox(AddressBox box);
    // Moves the keyboard focus to the control at which the last display stopped, bringing
    // its tab to the front, once. Nothing after a complete display, or while the window
    // takes no input (a later call moves it then). True when the focus moved.
    bool focusDisplayStop();
    // How a tab comes to the front: the window's tab strip, whose change switches the
    // frames. Without it the editor switches its frames itself.
    void setShowTab(std::function<void(int n)> showTab) { m_showTab = std::move(showTab); }
    // txtIP, which the firmware upload reads.
    QLineEdit *ipBox() const;

private:
    std::unique_ptr<SettingsForm> m_form;
    std::unique_ptr<SettingsFormView> m_view;
    std::int16_t m_tabIndex = 0;
    std::optional<DisplayStop> m_displayStop;
    std::function<void(int n)> m_showTab;
};

} // namespace vorlane
