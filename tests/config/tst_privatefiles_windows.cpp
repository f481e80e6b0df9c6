// The Windows side of private files and the file-trust warning, read back through Windows'
// own access lists.
#include "config/FileSaver.h"
#include "config/FileTrust.h"
#include "config/PrivateFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

using namespace Qt::StringLiterals;
using namespace vorlane;

namespace {

std::wstring nativeName(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// The entries of path's access list as "SID:mask" texts, entries for what is created inside
// a folder (inherit-only) left out, and the system's own account, which reads every file
// anyway: Wine lists it for every file.
struct AccessList
{
    bool read = false;
    QStringList entries;
};

AccessList accessList(const QString &path)
{
    AccessList list;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = nativeName(path);
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return list;
    list.read = true;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void *entry = nullptr;
        GetAce(dacl, i, &entry);
        auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
        if (allowed->Header.AceFlags & INHERIT_ONLY_ACE)
            continue;
        LPWSTR sid = nullptr;
        ConvertSidToStringSidW(&allowed->SidStart, &sid);
        if (QString::fromWCharArray(sid) == u"S-1-5-18"_s) {
            LocalFree(sid);
            continue;
        }
        list.entries << u"%1:%2"_s.arg(QString::fromWCharArray(sid)).arg(allowed->Mask, 0, 16);
        LocalFree(sid);
    }
    LocalFree(descriptor);
    return list;
}

QString userSid()
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    BYTE buffer[256];
    DWORD size = sizeof buffer;
    GetTokenInformation(token, TokenUser, buffer, size, &size);
    CloseHandle(token);
    LPWSTR text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &text);
    const QString sid = QString::fromWCharArray(text);
    LocalFree(text);
    return sid;
}

// Adds an entry that lets sid ("S-1-1-0": everyone) write to path.
bool allowWrite(const QString &path, const wchar_t *sid)
{
    PSID account = nullptr;
    ConvertStringSidToSidW(sid, &account);
    EXPLICIT_ACCESS_W access = {};
    access.grfAccessPermissions = FILE_GENERIC_WRITE | FILE_ADD_FILE;
    access.grfAccessMode = GRANT_ACCESS;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.ptstrName = static_cast<LPWSTR>(account);
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = nativeName(path);
    GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          &old, nullptr, &descriptor);
    PACL updated = nullptr;
    const bool done = SetEntriesInAclW(1, &access, old, &updated) == ERROR_SUCCESS &&
                      SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, updated, nullptr) == ERROR_SUCCESS;
    LocalFree(updated);
    LocalFree(descriptor);
    LocalFree(account);
    return done;
}

} // namespace

class PrivateFilesWindowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownerAlone_data();
    void ownerAlone();
    void othersWhoMayChange_data();
    void othersWhoMayChange();
};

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
    if (how == u"save over"_s)
        QVERIFY(FileSaver::save(path, "old", FileSaver::Access::Usual, &error));
    if (how.startsWith(u"save"_s)) {
        QVERIFY2(FileSaver::save(path, "{}", FileSaver::Access::OwnerOnly, &error),
                 qPrintable(error));
    } else if (how == u"folders"_s) {
        path = dir.filePath(u"a/vorlane"_s);
        QVERIFY2(PrivateFiles::makeFolders(path, &error), qPrintable(error));
    } else {
        QVERIFY2(PrivateFiles::createEmpty(path, &error), qPrintable(error));
    }
    const AccessList list = accessList(path);
    QVERIFY(list.read);
    const QStringList expected{u"%1:1f01ff"_s.arg(userSid())};
    QVERIFY2(list.entries == expected, qPrintable(list.entries.join(u' ')));
    // Nobody else was given a way to change it.
    if (how != u"folders"_s)
        QCOMPARE(FileTrust::warnings(path), QStringList());
}

void PrivateFilesWindowsTest::othersWhoMayChange_data()
{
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
    QVERIFY2(PrivateFiles::makeFolders(folder, &error), qPrintable(error));
    const QString path = folder + u"/board.json"_s;
    QVERIFY2(FileSaver::save(path, "{}", FileSaver::Access::OwnerOnly, &error), qPrintable(error));
    if (fileOpen)
        QVERIFY(allowWrite(path, L"S-1-1-0"));
    if (folderOpen)
        QVERIFY(allowWrite(folder, L"S-1-1-0"));

    const QStringList warnings = FileTrust::warnings(path);
    QCOMPARE(warnings.size(), reasons.size());
    const QString shown = QDir::toNativeSeparators(path);
    for (qsizetype i = 0; i < reasons.size(); ++i) {
        QVERIFY2(warnings[i].startsWith(u"aviso: "_s + shown + u": "_s), qPrintable(warnings[i]));
        QVERIFY2(warnings[i].contains(reasons[i]), qPrintable(warnings[i]));
    }
}

QTEST_GUILESS_MAIN(PrivateFilesWindowsTest)
#include "tst_privatefiles_windows.moc"
