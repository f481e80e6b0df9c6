/*
 * Builds Windows security settings that give full access to the account the program runs as and to
 * nobody else. currentUserSid reads that account's security identifier from the process token,
 * OwnerOnly turns it into a one-entry access list, wraps it in a protected descriptor and
 * attributes for creating files and folders, and apply sets the same list on an existing path.
 * accountName turns a security identifier back into a readable account name for messages.
 */
#include "WindowsSecurity.h"

#include <QDir>
#include <aclapi.h>
#include <sddl.h>

namespace vorlane::WindowsSecurity {

std::vector<BYTE> currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // The first call only reports the size needed; the second fills the buffer once the size is
    // known.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool read = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    if (!read)
        return {};
    // The identifier points into the token buffer, so it is copied into a vector of its own
    // length.
    const PSID sid = reinterpret_cast<const TOKEN_USER *>(buffer.data())->User.Sid;
    std::vector<BYTE> copy(GetLengthSid(sid));
    if (!CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid))
        return {};
    return copy;
}

QString accountName(PSID sid)
{
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    // Both buffers hold 256 characters; when the lookup fails, for example for an account unknown
    // on this machine, the S-1-... text is returned, and "?" when even that conversion fails.
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) {
        const QString account = QString::fromWCharArray(name);
        return domainSize > 0 ? QString::fromWCharArray(domain) + QLatin1Char('\\') + account
                              : account;
    }
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return QStringLiteral("?");
    const QString result = QString::fromWCharArray(text);
    LocalFree(text);
    return result;
}

OwnerOnly::OwnerOnly()
    : m_sid(currentUserSid())
{
    if (m_sid.empty())
        return;
    // One entry: full file access for the program's account, inherited by subfolders and files,
    // replacing any other grant for it.
    EXPLICIT_ACCESS_W access = {};
    access.grfAccessPermissions = FILE_ALL_ACCESS;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(m_sid.data());
    // On failure m_acl stays null, so isValid is false and apply refuses every path.
    if (SetEntriesInAclW(1, &access, nullptr, &m_acl) != ERROR_SUCCESS) {
        m_acl = nullptr;
        return;
    }
    InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&m_descriptor, TRUE, m_acl, FALSE);
    // Protected: the folder's entries are not inherited.
    SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    // attributes() hands out this structure, which points at m_descriptor, which points at m_acl,
    // so it is usable only while this object lives.
    m_attributes.nLength = sizeof(m_attributes);
    m_attributes.lpSecurityDescriptor = &m_descriptor;
    m_attributes.bInheritHandle = FALSE;
}

OwnerOnly::~OwnerOnly()
{
    // The list comes from SetEntriesInAclW and is freed with LocalFree.
    if (m_acl)
        LocalFree(m_acl);
}

bool OwnerOnly::apply(const QString &path, QString *error) const
{
    if (!m_acl) {
        *error = QStringLiteral("a conta deste programa não foi identificada");
        return false;
    }
    std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Only the access list changes; owner and group stay as they are, and the protected flag stops
    // entries coming from the parent folder.
    const DWORD result =
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, m_acl, nullptr);
    if (result != ERROR_SUCCESS) {
        *error = qt_error_string(static_cast<int>(result));
        return false;
    }
    return true;
}

} // namespace vorlane::WindowsSecurity
