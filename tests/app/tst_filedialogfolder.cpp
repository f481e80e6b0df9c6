// The file dialogs open in the user's home folder, then where the user last went in any of
// them, for the rest of the run.

#include "app/ConfigFileDialogs.h"
#include "app/RunOnlySettings.h"
#include "firmware/FirmwareFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace vorlane;

class TestFileDialogFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogsFollowTheUser();

private:
    // Answers the next modal file dialog with act; the folder it opened in.
    template <typename Run> QString answered(Run run, const std::function<void(QFileDialog &)> &act)
    {
        QString opened = QStringLiteral("(no dialog)");
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            opened = dialog->directory().absolutePath();
            act(*dialog);
        });
        poll.start(20);
        run();
        return opened;
    }
};

namespace {

// Typed as the user would: the name box takes a whole path.
std::function<void(QFileDialog &)> typePath(const QString &path)
{
    return [path](QFileDialog &dialog) {
        if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        static_cast<QDialog &>(dialog).accept();
    };
}

std::function<void(QFileDialog &)> goToAndCancel(const QString &folder)
{
    return [folder](QFileDialog &dialog) {
        dialog.setDirectory(folder);
        dialog.reject();
    };
}

} // namespace

void TestFileDialogFolder::dialogsFollowTheUser()
{
    const QString home = QDir(QDir::homePath()).absolutePath();
    QVERIFY(QDir::currentPath() != home);
    QTemporaryDir places;
    QVERIFY(QDir(places.path()).mkpath(QStringLiteral("a")));
    QVERIFY(QDir(places.path()).mkpath(QStringLiteral("b")));
    const QString a = QDir(places.filePath(QStringLiteral("a"))).absolutePath();
    const QString b = QDir(places.filePath(QStringLiteral("b"))).absolutePath();
    const ConfigFileDialogs dialogs = ConfigFileDialogs::standard();
    std::optional<QString> firmware;
    QString chosen;

    QCOMPARE(answered([&] { firmware = chooseFirmwareFile(nullptr); },
                      typePath(a + QStringLiteral("/fw.bin"))),
             home);
    QCOMPARE(firmware, std::optional<QString>(a + QStringLiteral("/fw.bin")));
    // A cancelled dialog keeps where the user went.
    QCOMPARE(answered([&] { chosen = dialogs.openFile(nullptr); }, goToAndCancel(b)), a);
    QVERIFY(chosen.isEmpty());
    QCOMPARE(answered([&] { chosen = dialogs.saveListFile(nullptr); },
                      typePath(a + QStringLiteral("/list.csv"))),
             b);
    QCOMPARE(chosen, a + QStringLiteral("/list.csv"));
    QCOMPARE(answered([&] { chosen = dialogs.saveFile(nullptr, QStringLiteral("x.json")); },
                      goToAndCancel(b)),
             a);
    QCOMPARE(answered([&] { firmware = chooseFirmwareFile(nullptr); }, goToAndCancel(b)), b);
}

int main(int argc, char *argv[])
{
    // A home folder of the test's own, away from the folder the test runs in.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const RunOnlySettings settings;
    TestFileDialogFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialogfolder.moc"
