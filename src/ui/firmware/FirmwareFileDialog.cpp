/*
 * Builds and runs the open dialog for a firmware file. makeFirmwareFileDialog sets up a non-native
 * dialog with a bin entry and an all-files entry, and widens the all-files listing when the user
 * picks it. chooseFirmwareFile runs the dialog through FileDialogFolder and returns the first
 * chosen path.
 */
#include "FirmwareFileDialog.h"

#include "common/FileDialogFolder.h"

#include <QFileDialog>
#include <QFileSystemModel>

namespace vorlane {
namespace {

const QString BinEntry = QStringLiteral("Bin File (*.bin)");
const QString AllEntry = QStringLiteral("All File (*.*)");

// The dialog takes an entry's patterns from its text; "*.*" would hide names without a dot.
void widenAllEntry(QFileDialog &dialog, const QString &entry)
{
    if (entry != AllEntry)
        return;
    // The file-system model is looked up as a child of the dialog; when none is found, the entry
    // keeps the patterns taken from its text.
    if (auto *model = dialog.findChild<QFileSystemModel *>())
        model->setNameFilters({QStringLiteral("*")});
}

} // namespace

std::unique_ptr<QFileDialog> makeFirmwareFileDialog(QWidget *owner)
{
    auto OpenLog = std::make_unique<QFileDialog>(owner, QStringLiteral("File Select"),
                                                 FileDialogFolder::current(),
                                                 BinEntry + QStringLiteral(";;") + AllEntry);
    // The system's own dialog would apply the patterns itself.
    OpenLog->setOption(QFileDialog::DontUseNativeDialog);
    OpenLog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenLog->setFileMode(QFileDialog::AnyFile);
    QFileDialog *dialog = OpenLog.get();
    // The lambda's context object is the dialog itself, so the connection ends when the dialog is
    // destroyed.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog](const QString &entry) { widenAllEntry(*dialog, entry); });
    OpenLog->selectNameFilter(BinEntry);
    OpenLog->selectFile(QString());
    return OpenLog;
}

std::optional<QString> chooseFirmwareFile(QWidget *owner)
{
    const std::unique_ptr<QFileDialog> OpenLog = makeFirmwareFileDialog(owner);
    if (FileDialogFolder::exec(*OpenLog) != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = OpenLog->selectedFiles();
    // An accepted dialog with no selected file gives an empty path, not nothing.
    return files.isEmpty() ? QString() : files.constFirst();
}

} // namespace vorlane
