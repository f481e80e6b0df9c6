/*
 * Opens at most one monitor dialog over the link and, when it finishes, rebuilds the discovery
 * list from the boards its watch last saw present. open() builds the dialog, feeds its watch
 * labels from the window journal and ties its finished signal to closed(). closed() replaces the
 * discovery's boards and search adapters, then forgets the dialog.
 */
#include "MonitorLauncher.h"

#include "app/WindowJournal.h"
#include "discovery/BoardDiscovery.h"
#include "monitor/MonitorDialog.h"
#include "monitor/WatchJournal.h"
#include "protocol/SessionState.h"

#include <memory>

namespace vorlane {

MonitorLauncher::MonitorLauncher(Parts parts)
    : m_parts(std::move(parts))
{}

MonitorLauncher::~MonitorLauncher()
{
    // m_dialog is a QPointer, so once the dialog has deleted itself on close this is null and
    // deletes nothing.
    delete m_dialog;
}

MonitorDialog *MonitorLauncher::dialog() const
{
    return m_dialog;
}

void MonitorLauncher::open()
{
    if (m_dialog)
        return;
    // Only the watch reads the replies while the window is open.
    m_parts.session.operationState.set(OperationState::Idle);
    auto *dialog = new MonitorDialog(m_parts.link, systemAdapters(), &m_parts.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (m_settings)
        dialog->watch().setSettings(*m_settings);
    // The shared pointer keeps the WatchJournal alive for as long as the watch holds copies of the
    // label lambda.
    auto labels = std::make_shared<WatchJournal>(m_parts.journal.recorder());
    dialog->watch().setLabelSource([labels](const QString &mac) { return labels->label(mac); });
    QObject::connect(dialog, &QDialog::finished, dialog, [this] { closed(); });
    m_dialog = dialog;
    dialog->show();
    dialog->watch().start();
}

void MonitorLauncher::closed()
{
    if (!m_dialog)
        return;
    const BoardWatch &watch = m_dialog->watch();
    const QList<WatchedBoard> boards = watch.roster().boards();
    BoardDiscovery &discovery = m_parts.discovery;
    // Old boards go first, so the list holds only the boards the watch last reported present.
    discovery.BoardRemove();
    discovery.setSearchAdapters(watch.searched(), watch.localAddresses());
    for (const WatchedBoard &board : boards) {
        if (!board.present)
            continue;
        ReplyOrigin origin;
        origin.direct = board.origin.direct;
        origin.interfaceIndex = board.origin.adapter.index;
        origin.sender = board.origin.sender;
        discovery.BoardAdd(board.record, origin);
    }
    m_dialog = nullptr;
}

} // namespace vorlane
