/*
 * Holds the table of accessible names for the main window's inputs and applies it, along with
 * names for the toolbar's buttons taken from their actions. nameControls looks each listed control
 * up by object name below the window, so an entry with no matching control is skipped.
 * accessibleNames exposes the same table.
 */
#include "AccessibleNames.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>
#include <array>

namespace vorlane {
namespace {

// Labels, frames and tabs repeat "Porta", "Senha" and "Código"; the description is the
// caption of the frame around the control, or for boxes without one, what their row is for.
const std::array Names{
    AccessibleName{"txtVersion", "Versão"},
    AccessibleName{"txtConnect", "Estado da conexão"},
    AccessibleName{"ListBoards", "Board list"},
    AccessibleName{"txtDirectIP", "Endereço IP da procura direta"},
    // Network tab.
    AccessibleName{"txtIP", "IP Local"},
    AccessibleName{"txtPort", "Porta", "IP Local"},
    AccessibleName{"txtSubnet", "Subrede"},
    AccessibleName{"txtGW", "Gateway"},
    AccessibleName{"txtID", "PPPoE ID"},
    AccessibleName{"txtPass", "Senha", "PPPoE"},
    AccessibleName{"txtServerIP", "Servidor IP"},
    AccessibleName{"txtServerPort", "Porta", "Servidor IP"},
    AccessibleName{"txt_DNS_ServerIP", "IP do servidor DNS:"},
    AccessibleName{"txtServer_Domain", "Domínio:"},
    // Serial tab.
    AccessibleName{"cboSpeed", "Velocidade"},
    AccessibleName{"cboDataBits", "Data Bit"},
    AccessibleName{"cboParity", "Paridade"},
    AccessibleName{"cboStopBits", "Stop Bit"},
    AccessibleName{"cboFlow", "Fluxo"},
    // Options tab.
    AccessibleName{"txtITime", "Tempo de inatividade"},
    AccessibleName{"txtDTime", "Tempo"},
    AccessibleName{"txtDSize", "Tamanho"},
    AccessibleName{"txtDChar", "Char"},
    AccessibleName{"txtTCPPass", "Senha", "Senha (Servidor TCP)"},
    AccessibleName{"TextSCfg_0", "Código", "Configuração Serial"},
    AccessibleName{"TextSCfg_1", "Código", "Configuração Serial"},
    AccessibleName{"TextSCfg_2", "Código", "Configuração Serial"},
};

} // namespace

std::span<const AccessibleName> accessibleNames()
{
    // The span views the static table, so it stays valid for the whole run.
    return Names;
}

void nameControls(QWidget &window, QToolBar &toolbar)
{
    for (const AccessibleName &entry : Names) {
        // findChild searches recursively, so controls inside tabs and frames are found. Object
        // names are read as Latin-1, while captions are read as UTF-8 for their accents.
        auto *control = window.findChild<QWidget *>(QString::fromLatin1(entry.control));
        if (!control)
            continue;
        control->setAccessibleName(QString::fromUtf8(entry.name));
        // An entry without a description leaves the control's existing description untouched.
        if (entry.description)
            control->setAccessibleDescription(QString::fromUtf8(entry.description));
    }
    for (QAction *action : toolbar.actions()) {
        if (action->isSeparator())
            continue;
        // An action with no button of its own in the toolbar gets nothing.
        if (QWidget *button = toolbar.widgetForAction(action)) {
            // Caption and tooltip are read at this call, so later changes to an action's text are
            // not carried over.
            button->setAccessibleName(action->text());
            button->setAccessibleDescription(action->toolTip());
        }
    }
}

} // namespace vorlane
