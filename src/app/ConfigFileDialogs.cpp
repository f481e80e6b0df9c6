/*
 * Provides the real export and import dialogs as the two callbacks of ConfigFileDialogs. Both
 * callbacks go through one helper, which differs between them only in accept mode, file mode,
 * title and suggested name.
 */
#include "ConfigFileDialogs.h"

#include <QFileDialog>

namespace vorlane {
namespace {

const QString Filter = QStringLiteral("Configuração Vorlane (*.json);;Todos os arquivos (*)");

// Qt's own dialog, not the desktop's: the desktop's keeps a history of its own.
QString runDialog(QWidget *owner, QFileDialog::AcceptMode mode, const QString &title,
                  const QString &name)
{
    // An empty start directory leaves the start folder to Qt's default.
    QFileDialog dialog(owner, title, QString(), Filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // Saving accepts a name that does not exist yet, while opening accepts only an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    // When a name is typed without a suffix, ".json" is appended.
    dialog.setDefaultSuffix(QStringLiteral("json"));
    // An empty history keeps earlier runs from showing up in the dialog.
    dialog.setHistory({});
    dialog.selectFile(name);
    // A cancel, or an accept with nothing selected, returns an empty string, which callers take as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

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
    };
}

} // namespace vorlane
