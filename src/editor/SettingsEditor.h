#pragma once

#include "WindowControls.h"
#include "discovery/BoardSearch.h"
#include "protocol/BoardConfig.h"
#include "status/SessionState.h"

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
class ConfigLink;
class SettingsForm;
class SettingsFormView;

// The settings editor of the main window: the three tab frames over the tab strip, the
// editor's controls on the window itself, their rules, the display of a board's record and
// the reading of the controls for a write.
class SettingsEditor : public QObject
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
    // record; on a field that cannot be shown it tells the user and stops.
    void showBoard(SessionState &session, BoardDiscovery &discovery, const QString &key);
    // Shows a record in the controls as a display does, rules and gates included; on a
    // field that the controls cannot show it tells the user and stops there.
    void showRecord(const BoardConfig &record);
    // Reads and checks every control into a copy of current. On the first bad value it
    // tells the user, moves the focus to the failing address box when that box can take
    // it, and returns nullopt.
    std::optional<BoardConfig> readSettings(const BoardConfig &current);
    // Broadcast, or the direct link to the typed address exactly as typed.
    RequestRoute route() const;
    // txtIP, which the firmware upload reads and focuses.
    QLineEdit *ipBox() const;

private:
    std::unique_ptr<SettingsForm> m_form;
    std::unique_ptr<SettingsFormView> m_view;
    std::int16_t m_tabIndex = 0;
};

// The write command "Gravar": nothing without a selected board; otherwise the controls are
// read and checked, the current record replaced only when every check has passed, the
// state set to Writing, SETT sent by broadcast or over the direct link, the status window
// run (showMsgWindow returns when the user has closed it) and the direct link closed.
void WriteSettings(SessionState &session, SettingsEditor &editor, ConfigLink &link,
                   const std::function<void()> &showMsgWindow);

} // namespace vorlane
