// The file dialogs keep nothing between runs: what Qt's dialog saves goes to a folder that
// ends with the run, not to the user's settings.

#include "app/RunOnlySettings.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

class TestRunOnlySettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogLeavesNoTrace();
};

namespace {

QStringList filesUnder(const QString &path)
{
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

void TestRunOnlySettings::dialogLeavesNoTrace()
{
    QTemporaryDir home;
    QString scratch;
    {
        const vorlane::RunOnlySettings settings;
        scratch = settings.path();
        QFileDialog dialog(nullptr, QStringLiteral("Importar configuração"), home.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        dialog.close();
    }
    QVERIFY(!QFileInfo::exists(scratch));
    QVERIFY2(filesUnder(home.path()).isEmpty(), qPrintable(filesUnder(home.path()).join(u' ')));
}

int main(int argc, char *argv[])
{
    // Where the user's settings would go; set before Qt looks.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    TestRunOnlySettings test;
    const int status = QTest::qExec(&test, argc, argv);
    const QStringList left = filesUnder(config.path());
    if (!left.isEmpty()) {
        qWarning("left in the user's settings: %s", qPrintable(left.join(u' ')));
        return 1;
    }
    return status;
}

#include "tst_runonlysettings.moc"
