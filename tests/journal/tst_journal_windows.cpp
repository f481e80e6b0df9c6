// Where the journal goes on Windows and whose name it records, asked of Windows itself.
#include "journal/JournalLocation.h"
#include "journal/LoginName.h"

#include <QDir>
#include <QTest>
#include <shlobj.h>
#include <windows.h>

using namespace Qt::StringLiterals;
using namespace vorlane;

class JournalWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void journalUnderLocalAppData_data();
    void journalUnderLocalAppData();
    void accountNameNotTheEnvironments();
};

void JournalWindowsTest::journalUnderLocalAppData_data()
{
    // The environment's variables do not move it: only VORLANE_JOURNAL does.
    QTest::addColumn<QByteArray>("variable");
    QTest::newRow("as it is") << QByteArray();
    QTest::newRow("XDG_DATA_HOME set") << QByteArray("XDG_DATA_HOME");
    QTest::newRow("HOME set") << QByteArray("HOME");
}

void JournalWindowsTest::journalUnderLocalAppData()
{
    QFETCH(QByteArray, variable);
    qunsetenv("VORLANE_JOURNAL");
    if (!variable.isEmpty())
        qputenv(variable.constData(), "C:\\elsewhere");
    PWSTR known = nullptr;
    QCOMPARE(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known), S_OK);
    const QString localAppData = QDir::fromNativeSeparators(QString::fromWCharArray(known));
    CoTaskMemFree(known);

    const JournalLocation location = JournalLocation::fromEnvironment();
    if (!variable.isEmpty())
        qunsetenv(variable.constData());
    QVERIFY(location.enabled);
    QCOMPARE(QDir::cleanPath(location.path), localAppData + u"/vorlane/journal.sqlite"_s);
}

void JournalWindowsTest::accountNameNotTheEnvironments()
{
    wchar_t name[257];
    DWORD size = 257;
    QVERIFY(GetUserNameW(name, &size));
    const QString account = QString::fromWCharArray(name);
    qputenv("USERNAME", "someone-else");
    QCOMPARE(loginName(), account);
    QVERIFY(!account.isEmpty());
}

QTEST_GUILESS_MAIN(JournalWindowsTest)
#include "tst_journal_windows.moc"
