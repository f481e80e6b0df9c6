/*
 * Serves the commands' prompts and status display through the main window: the info box, the
 * settings editor's address boxes, the firmware file dialog and the status window, all shown over
 * the owner widget.
 */
#include "WindowServices.h"

#include "BuildInfo.h"
#include "common/InfoBox.h"
#include "editor/SettingsEditor.h"
#include "firmware/FirmwareFileDialog.h"
#include "status/StatusWindow.h"

#include <QMessageBox>

namespace vorlane {

WindowServices::WindowServices(QWidget &owner, SettingsEditor &editor)
    : m_owner(owner)
    , m_editor(editor)
    , m_echo(SystemEcho::Mode::Blocking)
{}

void WindowServices::showInfo(const QString &prompt)
{
    ShowInfo(prompt);
}

void WindowServices::showReplyFailure(const QString &description)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(build::AppTitle), description,
                    QMessageBox::Ok, &m_owner);
    box.exec();
}

void WindowServices::focusAddressBox(AddressBox box)
{
    m_editor.focusAddressBox(box);
}

std::optional<QString> WindowServices::chooseFirmwareFile()
{
    return vorlane::chooseFirmwareFile(&m_owner);
}

void WindowServices::runStatusWindow(StatusSession &status, std::function<void()> closed)
{
    ShowMsgWindow(&m_owner, status);
    // The callback runs only once ShowMsgWindow has returned.
    closed();
}

} // namespace vorlane
