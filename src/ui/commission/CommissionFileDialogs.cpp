/*
 * Builds the dialogs the commissioning window uses by default, one callable per question. Each
 * file question opens Qt's own dialog through FileDialogFolder, so all of them share the last
 * folder the user went to. The lambdas fill CommissionFileDialogs in the order of its members:
 * open plan, save plan, report, template, firmware, first address. Reordering either side swaps
 * what each button asks.
 */
#include "CommissionFileDialogs.h"

#include "common/FileDialogFolder.h"
#include "firmware/FirmwareFileDialog.h"

#include <QFileDialog>
#include <QInputDialog>

namespace vorlane {
namespace {

const QString PlanFilter = QStringLiteral("CSV (*.csv);;Todos os arquivos (*)");

// Qt's own dialog, not the desktop's, opening where the user last went (FileDialogFolder).
QString runDialog(QWidget *owner, QFileDialog::AcceptMode mode, const QString &title,
                  const QString &filter, const QString &name = {},
                  const QString &suffix = QStringLiteral("csv"))
{
    // Every file question here goes through chooseFile, which returns an empty string on cancel. A
    // non-empty suffix is added only when the chosen name has none.
    return FileDialogFolder::chooseFile(owner, mode, title, filter, name, suffix);
}

} // namespace

CommissionFileDialogs CommissionFileDialogs::standard()
{
    return {
        [](QWidget *owner) {
            return runDialog(owner, QFileDialog::AcceptOpen, QStringLiteral("Importar plano"),
                             PlanFilter);
        },
        [](QWidget *owner) {
            return runDialog(owner, QFileDialog::AcceptSave, QStringLiteral("Exportar plano"),
                             PlanFilter, QStringLiteral("plano.csv"));
        },
        [](QWidget *owner) {
            // The default suffix stays csv, so a name typed without one, such as relatorio, is
            // saved as relatorio.csv, while relatorio.pdf keeps its own suffix.
            return runDialog(owner, QFileDialog::AcceptSave, QStringLiteral("Relatório"),
                             QStringLiteral("CSV (*.csv);;PDF (*.pdf);;Todos os arquivos (*)"),
                             QStringLiteral("relatorio.csv"));
        },
        [](QWidget *owner) {
            return runDialog(owner, QFileDialog::AcceptOpen, QStringLiteral("Modelo"),
                             QStringLiteral("Configuração Vorlane (*.json);;Todos os arquivos (*)"),
                             {}, QStringLiteral("json"));
        },
        [](QWidget *owner) { return chooseFirmwareFile(owner).value_or(QString()); },
        [](QWidget *owner) -> std::optional<QString> {
            // ok tells a cancel, which returns nullopt, from an accepted empty box, which returns
            // an empty string.
            bool ok = false;
            const QString text = QInputDialog::getText(owner, QStringLiteral("Numerar IPs"),
                                                       QStringLiteral("Primeiro endereço:"),
                                                       QLineEdit::Normal, {}, &ok);
            if (!ok)
                return std::nullopt;
            return text;
        },
    };
}

} // namespace vorlane
