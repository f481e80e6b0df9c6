#include "SettingsEditor.h"
#include "SettingsReader.h"
#include "app/InfoBox.h"
#include "protocol/ConfigLink.h"
#include "protocol/Messages.h"

namespace vorlane {

void WriteSettings(SessionState &session, SettingsEditor &editor, ConfigLink &link,
                   const std::function<void()> &showMsgWindow)
{
    if (!session.boardSelected)
        return;
    // The controls are read into a copy: a write that stops at a bad value leaves the
    // current record exactly as it was.
    const std::optional<BoardConfig> record = editor.readSettings(session.currentRecord);
    if (!record)
        return;
    session.currentRecord = *record;
    session.operationState = Writing;
    const RequestRoute route = editor.route();
    if (route.direct) {
        // The link's connect event sends SETT with the current record.
        link.startDirect(route.directAddress);
    } else if (!link.broadcast(settRequest(session.currentRecord), session.selectedBoardAdapter)) {
        ShowInfo(QString::fromUtf16(WriteGeneralMessage));
        return;
    }
    showMsgWindow();
    link.closeDirect();
}

} // namespace vorlane
