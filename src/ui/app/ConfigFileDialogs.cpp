/*
 * Builds the standard file dialogs for the board list's menu. All three callbacks go through one
 * helper, which passes the title, filter, suggested name and default suffix to
 * FileDialogFolder::chooseFile, so they share its record of the last folder used.
 */
#include "ConfigFileDialogs.h"

#include "common/FileDialogFolder.h"

#include <QFileDialog>

namespace vorlane {
namespace {

const QString ConfigFilter = QStringLiteral("Configuração Vorlane (*.json);;Todos os arquivos (*)");
const QString ListFilter = QStringLiteral("CSV (*.csv);;Todos os arquivos (*)");

// Qt's own dialog, not the desktop's: the desktop's keeps a history of its own.
QString runDialog(QWidget *owner, QFileDialog::AcceptMode mode, const QString &title,
                  const QString &name, const QString &filter = ConfigFilter,
                  const QString &suffix = QStringLiteral("json"))
{
    return FileDialogFolder::chooseFile(owner, mode, title, filter, name, suffix);
}

} // namespace

// The three lambdas fill saveFile, openFile and saveListFile in the order they are declared. The
// import passes an empty name, and the list save suggests "vorlanes.csv" with the CSV filter and
// suffix.
ConfigFileDialogs ConfigFileDialogs::standard()
{
    return {
        [](QWidget *owner, const QString &suggestedName) {
            return runDialog(owner, QFileDialog::AcceptSave,
                             QStringLiteral("Exportar configuração"), suggestedName);
        },
        [](QWidget *owner) {
            return runDialog(owner, QFileDialog::AcceptOpen,
                             QStringLiteral("Importar configuração"), QString());
        },
        [](QWidget *owner) {
            return runDialog(owner, QFileDialog::AcceptSave, QStringLiteral("Salvar lista"),
                             QStringLiteral("vorlanes.csv"), ListFilter, QStringLiteral("csv"));
        },
    };
}

} // namespace vorlane
