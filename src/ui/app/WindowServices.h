#pragma once

#include "ping/SystemEcho.h"
#include "status/CommandServices.h"

class QWidget;

namespace vorlane {

class SettingsEditor;

// The main window's answers to the board commands: the information box, the focus on the
// editor's address boxes, the file dialog and the modal status window owned by the window;
// the blocking ICMP echo, and blocking pauses with event passes and waits in the command's
// own frame. Also the reply handlers' failure box, which no command asks for.
class WindowServices : public Prompts, public StatusDisplay
{
public:
    WindowServices(QWidget &owner, SettingsEditor &editor);

    void showInfo(const QString &prompt) override;
    void focusAddressBox(AddressBox box) override;
    std::optional<QString> chooseFirmwareFile() override;
    void runStatusWindow(StatusSession &status, std::function<void()> closed) override;

    // A message that could not be read or split: its description, in the failure box.
    void showReplyFailure(const QString &description);

    CommandServices services() { return {*this, m_echo, m_pacer, *this}; }
    EchoService &echo() { return m_echo; }
    Pacer &pacer() { return m_pacer; }

private:
    QWidget &m_owner;
    SettingsEditor &m_editor;
    BlockingPacer m_pacer;
    SystemEcho m_echo;
};

} // namespace vorlane
