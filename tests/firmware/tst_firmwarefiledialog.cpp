// The firmware file dialog, offscreen: its title and entries, the .bin entry chosen first,
// a typed name taken as it is, and "All File (*.*)" listing names without a dot too.
#include "firmware/FirmwareFileDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vorlane;

namespace {

// The names the dialog's list shows for its directory.
QStringList listedNames(QFileDialog &dialog)
{
    // Looks the list up by the object name Qt gives the widget-based dialog's list view. With no
    // view or no model the result is empty, so a caller's QTRY_COMPARE times out instead of
    // dereferencing null.
    auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (!view || !view->model())
        return {};
    QAbstractItemModel *model = view->model();
    QStringList names;
    // Only the direct children of the root index are read: these are the entries of the shown
    // directory that pass the current name filter, so the result follows the filter the dialog has
    // chosen.
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names << model->index(row, 0, view->rootIndex()).data().toString();
    // Sorted so that comparisons do not depend on the order in which the model reports entries.
    names.sort();
    return names;
}

} // namespace

class TestFirmwareFileDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesAndTypedName();
    void allEntryListsEveryFile();
};

void TestFirmwareFileDialog::entriesAndTypedName()
{
    QTemporaryDir dir;
    const QString typed = dir.filePath(QStringLiteral("typed.bin"));
    QString seen;
    QTimer poll;
    // chooseFirmwareFile runs the dialog modally and blocks, so the test drives it from a timer
    // that fires inside the dialog's own event loop.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Until the dialog exists and is shown, each tick does nothing and the next tick tries
        // again.
        if (!dialog || !dialog->isVisible())
            return;
        // Title, filters, the preselected filter and the file mode go into one string, so that a
        // single compare checks them all after the modal call returns.
        seen = dialog->windowTitle() + u'|' + dialog->nameFilters().join(u';') + u'|' +
               dialog->selectedNameFilter() + u'|' + QString::number(int(dialog->fileMode()));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Without the name box the dialog is rejected, so the blocking call still returns and the
        // test fails on its compares instead of hanging.
        if (!name) {
            dialog->reject();
            return;
        }
        // Typed as the user would: the name box takes a whole path.
        name->setText(typed);
        // accept() ends the modal run with the typed path as the selection; the compare below
        // expects that path exactly as typed.
        static_cast<QDialog *>(dialog)->accept();
    });
    poll.start(20);
    const std::optional<QString> chosen = chooseFirmwareFile(nullptr);
    QCOMPARE(seen, QStringLiteral("File Select|Bin File (*.bin);All File (*.*)|Bin File (*.bin)|") +
                       QString::number(int(QFileDialog::AnyFile)));
    QCOMPARE(chosen, std::optional<QString>(typed));

    // Drops the first handler so that the next run is only closed, with nothing chosen, which must
    // yield nullopt.
    poll.disconnect();
    QObject::connect(&poll, &QTimer::timeout, &poll, [] {
        if (auto *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    QCOMPARE(chooseFirmwareFile(nullptr), std::nullopt);
}

void TestFirmwareFileDialog::allEntryListsEveryFile()
{
    QTemporaryDir dir;
    for (const char *name : {"firmware", "image.bin", "notes.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const std::unique_ptr<QFileDialog> dialog = makeFirmwareFileDialog(nullptr);
    dialog->setDirectory(dir.path());
    dialog->show();
    // The .bin filter is preselected, so only image.bin shows. The listing fills in after show(),
    // hence QTRY.
    QTRY_COMPARE(listedNames(*dialog), QStringList{QStringLiteral("image.bin")});

    // The user picks the second entry of the list of kinds.
    const QString all = QStringLiteral("All File (*.*)");
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), all);
    // Key_Down moves the combo from its first entry to the second and applies it, as a user's pick
    // would.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(dialog->selectedNameFilter(), all);
    // "firmware" has no dot yet is listed, so this entry matches names without an extension too.
    QTRY_COMPARE(listedNames(*dialog),
                 (QStringList{QStringLiteral("firmware"), QStringLiteral("image.bin"),
                              QStringLiteral("notes.txt")}));
}

QTEST_MAIN(TestFirmwareFileDialog)
#include "tst_firmwarefiledialog.moc"
