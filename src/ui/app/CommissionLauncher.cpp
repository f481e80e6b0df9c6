/*
 * Opens at most one commissioning window over the discovered boards and takes over what it
 * confirmed when it closes. open wires the dialog to the board link, the prompts and the journal,
 * plus the file dialogs and engine settings when they are set. closed is reached through the
 * dialog's finished signal. It reports journal problems, stores each confirmed configuration and
 * shows the edited board again.
 */
#include "CommissionLauncher.h"

#include "app/WindowJournal.h"
#include "commission/CommissionDialog.h"
#include "discovery/BoardDiscovery.h"
#include "discovery/BoardListReport.h"
#include "discovery/NetworkAdapter.h"
#include "protocol/SessionState.h"
#include "status/Prompts.h"

namespace vorlane {

CommissionLauncher::CommissionLauncher(Parts parts)
    : m_parts(std::move(parts))
{}

CommissionLauncher::~CommissionLauncher()
{
    // closed clears the pointer, so this deletes only a window that is still open.
    delete m_dialog;
}

CommissionDialog *CommissionLauncher::dialog() const
{
    return m_dialog;
}

bool CommissionLauncher::available() const
{
    return m_parts.discovery.collection().count() > 0;
}

void CommissionLauncher::open()
{
    // With a window already open or no board discovered, nothing happens.
    if (m_dialog || !available())
        return;
    // Only the engine reads the replies while the window is open.
    m_parts.session.operationState.set(OperationState::Idle);
    auto *dialog = new CommissionDialog(m_parts.link, m_parts.discovery.listedBoards(),
                                        m_parts.prompts(), &m_parts.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setLocalAddresses(localAddresses(systemAdapters().adapters()));
    if (m_fileDialogs)
        dialog->setFileDialogs(*m_fileDialogs);
    if (m_settings)
        dialog->controller().setEngineSettings(*m_settings);
    // Journal entries name each board's adapter, looked up from the board's origin through this
    // callback.
    dialog->controller().setJournal(&m_parts.journal.recorder(), [this](const QString &mac) {
        return adapterText(m_parts.discovery.origin(mac));
    });
    dialog->audit().setJournal(m_parts.journal.recorder().location());
    // The connection lives on the dialog, so it ends with the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [this] { closed(); });
    m_dialog = dialog;
    dialog->show();
}

void CommissionLauncher::closed()
{
    if (!m_dialog)
        return;
    // The confirmed boards are copied before the pointer is dropped, because the dialog deletes
    // itself on close.
    const QHash<QString, BoardConfig> confirmed = m_dialog->controller().confirmed();
    m_dialog = nullptr;
    // The window has closed: only now may a box about the journal appear.
    if (const auto problem = m_parts.journal.takeProblemMessage())
        m_parts.prompts().showInfo(*problem);
    if (const auto failure = m_parts.journal.startSync())
        m_parts.prompts().showInfo(*failure);
    for (const BoardConfig &record : confirmed)
        m_parts.discovery.storeConfirmed(record);
    const QString edited = m_parts.session.selectedBoardKey;
    // The selected board is shown again only when this window confirmed it, so the editor picks up
    // the stored configuration.
    if (m_parts.session.boardSelected && confirmed.contains(edited))
        m_parts.showBoard(edited);
}

} // namespace vorlane
