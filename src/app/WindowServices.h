#pragma once

#include "ping/EchoService.h"
#include "status/CommandServices.h"

class QWidget;

namespace vorlane {

class SettingsEditor;

// The main window's answers to the board commands: the information box, the reply
// handlers' failure box, the ICMP echo, the file dialog, blocking pauses with event passes,
// waits in the command's own frame, and the modal status window owned by the window.
class WindowServices : public CommandServices
{
public:
    WindowServices(QWidget &owner, SettingsEditor &editor);

    void processEvents() override;
    bool pause(unsigned long ms, std::function<void()> next) override;
    bool waitFor(EventWait &wait, std::function<void()> next) override;
    void showInfo(const QString &prompt) override;
    void showReplyFailure(const QString &description) override;
    void focusControl(QStringView objectName) override;
    void sendEcho(const QString &address, std::function<void(std::int32_t)> answered) override;
    std::optional<QString> chooseFirmwareFile() override;
    void runStatusWindow(StatusSession &status, std::function<void()> closed) override;

private:
    QWidget &m_owner;
    SettingsEditor &m_editor;
    BlockingPacer m_pacer;
    SystemEcho m_echo;
};

} // namespace vorlane
