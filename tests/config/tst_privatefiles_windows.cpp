// The Windows side of private files and the file-trust warning, read back through Windows'
// own access lists.
#include "WindowsAccess.h"
#include "config/FileSaver.h"
#include "config/FileTrust.h"
#include "config/PrivateFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vorlane;

using WindowsAccess::accessList;
using WindowsAccess::allowWrite;

// Each test slot runs once per row of its _data table and reads that row's columns with QFETCH.
class PrivateFilesWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownerAlone_data();
    void ownerAlone();
    void othersWhoMayChange_data();
    void othersWhoMayChange();
};

// The "how" column picks the way the path is made: a fresh save, a save that replaces a file first
// written with usual access, nested folders, or an empty file.
void PrivateFilesWindowsTest::ownerAlone_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("saved configuration") << u"save"_s;
    QTest::newRow("saved over an existing file") << u"save over"_s;
    QTest::newRow("journal folder") << u"folders"_s;
    QTest::newRow("journal file") << u"empty"_s;
}

// The user's account alone, with full access, nothing inherited from the folder. (Whether the
// list is marked protected is not asked: Wine does not keep that mark.)
void PrivateFilesWindowsTest::ownerAlone()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QString path = dir.filePath(u"board.json"_s);
    QString error;
    // The earlier file has the usual access list, so the owner-only save below must leave none of
    // it behind.
    if (how == u"save over"_s)
        QVERIFY(FileSaver::save(path, "old", FileSaver::Access::Usual, &error));
    // Both save rows take this branch, since each starts with "save".
    if (how.startsWith(u"save"_s)) {
        QVERIFY2(FileSaver::save(path, "{}", FileSaver::Access::OwnerOnly, &error),
                 qPrintable(error));
    } else if (how == u"folders"_s) {
        // Two levels are made at once, and the list read back is that of the innermost folder.
        path = dir.filePath(u"a/vorlane"_s);
        QVERIFY2(PrivateFiles::makeFolders(path, &error), qPrintable(error));
    } else {
        QVERIFY2(PrivateFiles::createEmpty(path, &error), qPrintable(error));
    }
    // read tells whether the list could be read at all, so the entries are compared only after it
    // holds.
    const WindowsAccess::AccessList list = accessList(path);
    QVERIFY(list.read);
    QVERIFY2(list.entries == WindowsAccess::ownerAlone(), qPrintable(list.entries.join(u' ')));
    // Nobody else was given a way to change it.
    if (how != u"folders"_s)
        QCOMPARE(FileTrust::warnings(path), QStringList());
}

void PrivateFilesWindowsTest::othersWhoMayChange_data()
{
    // Each row opens the file, its folder, both or neither to Everyone. reasons holds one fragment
    // per expected warning, so its size is also the number of warnings.
    QTest::addColumn<bool>("fileOpen");
    QTest::addColumn<bool>("folderOpen");
    QTest::addColumn<QStringList>("reasons"); // one part of each warning, in order
    QTest::newRow("owner only") << false << false << QStringList();
    QTest::newRow("everyone may write")
        << true << false << QStringList{u"outros usuários podem alterar este arquivo (escrita"_s};
    QTest::newRow("folder open to everyone")
        << false << true << QStringList{u"outros usuários podem trocar este arquivo (a pasta"_s};
    QTest::newRow("both") << true << true << QStringList{u"podem alterar"_s, u"podem trocar"_s};
}

void PrivateFilesWindowsTest::othersWhoMayChange()
{
    QFETCH(bool, fileOpen);
    QFETCH(bool, folderOpen);
    QFETCH(QStringList, reasons);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"shared"_s);
    QString error;
    // The folder is made owner-only first, so others can write to it only when a row opens it
    // below.
    QVERIFY2(PrivateFiles::makeFolders(folder, &error), qPrintable(error));
    const QString path = folder + u"/board.json"_s;
    QVERIFY2(FileSaver::save(path, "{}", FileSaver::Access::OwnerOnly, &error), qPrintable(error));
    if (fileOpen)
        QVERIFY(allowWrite(path, WindowsAccess::Everyone));
    if (folderOpen)
        QVERIFY(allowWrite(folder, WindowsAccess::Everyone));

    // In the "both" row the file's own warning comes before the folder's, as the order of reasons
    // requires.
    const QStringList warnings = FileTrust::warnings(path);
    QCOMPARE(warnings.size(), reasons.size());
    // The path was built with forward slashes, but warnings show it with the platform's
    // separators, which are backslashes on Windows.
    const QString shown = QDir::toNativeSeparators(path);
    for (qsizetype i = 0; i < reasons.size(); ++i) {
        QVERIFY2(warnings[i].startsWith(u"aviso: "_s + shown + u": "_s), qPrintable(warnings[i]));
        QVERIFY2(warnings[i].contains(reasons[i]), qPrintable(warnings[i]));
    }
}

QTEST_GUILESS_MAIN(PrivateFilesWindowsTest)
#include "tst_privatefiles_windows.moc"
