/*
 * Reads and changes the access lists of files and folders through the Win32 security API.
 * accessList flattens an object's access list into "SID:mask" strings, with the mask in
 * hexadecimal. ownerAlone builds the list expected when only the current user has entries, and
 * allowWrite adds a write grant for a given SID.
 */
#include "WindowsAccess.h"

#include <QDir>
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace WindowsAccess {
namespace {

std::wstring nativeName(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

AccessList accessList(const QString &path)
{
    AccessList list;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = nativeName(path);
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return list;
    // read marks that the list could be fetched; on failure an empty list is returned with read
    // false.
    list.read = true;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void *entry = nullptr;
        GetAce(dacl, i, &entry);
        auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
        // Inherit-only entries apply only to children, not to this object, so they are left out.
        if (allowed->Header.AceFlags & INHERIT_ONLY_ACE)
            continue;
        LPWSTR sid = nullptr;
        ConvertSidToStringSidW(&allowed->SidStart, &sid);
        // Entries for S-1-5-18 are left out of the list.
        if (QString::fromWCharArray(sid) == u"S-1-5-18"_s) {
            LocalFree(sid);
            continue;
        }
        // The mask is in hexadecimal without padding, for example "S-1-5-...:1f01ff".
        list.entries << u"%1:%2"_s.arg(QString::fromWCharArray(sid)).arg(allowed->Mask, 0, 16);
        LocalFree(sid);
    }
    // dacl points into descriptor, so freeing descriptor releases both.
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

QStringList ownerAlone()
{
    // Written in the same "SID:mask" form as accessList, so a test can compare the two lists
    // directly.
    return {u"%1:1f01ff"_s.arg(userSid())};
}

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
    // SetEntriesInAclW merges the grant into the existing list, giving a new one. That new list
    // then replaces the file's access list.
    const bool done = SetEntriesInAclW(1, &access, old, &updated) == ERROR_SUCCESS &&
                      SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, updated, nullptr) == ERROR_SUCCESS;
    // The merged list, the fetched descriptor and the converted SID were each allocated by the
    // system, so each is freed here.
    LocalFree(updated);
    LocalFree(descriptor);
    LocalFree(account);
    return done;
}

} // namespace WindowsAccess
