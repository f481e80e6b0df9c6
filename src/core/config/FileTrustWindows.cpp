/*
 * Answers FileTrust on Windows from security descriptors. It searches the resolved file's access
 * list for allowed entries that grant change rights to accounts outside a trusted set, checks the
 * file's owner, then does the same for its folder with the rights to add or delete entries.
 * Security owns each descriptor, and its owner and access-list pointers stay valid only while it
 * lives.
 */
#include "FileTrust.h"
#include "WindowsSecurity.h"

#include <QDir>
#include <QFileInfo>
#include <aclapi.h>
#include <sddl.h>

namespace vorlane::FileTrust {
namespace {

// What lets someone change a file (or, on a folder, put another file in its place).
constexpr ACCESS_MASK FileChange = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC |
                                   WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// On a folder, adding or deleting entries is what lets another file take the file's place.
constexpr ACCESS_MASK FolderChange =
    FILE_ADD_FILE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The accounts that may change any file anyway: this user, the system, the administrators,
// the installer service and the owner of whatever is created.
bool trusted(PSID sid, const std::vector<BYTE> &user)
{
    // An empty user SID matches nothing here; only the fixed list is tried.
    if (!user.empty() && EqualSid(sid, const_cast<BYTE *>(user.data())))
        return true;
    static const wchar_t *const others[] = {
        L"S-1-5-18", L"S-1-5-32-544", L"S-1-3-0",
        L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};
    for (const wchar_t *text : others) {
        PSID known = nullptr;
        // A text that does not convert is skipped rather than trusted.
        if (!ConvertStringSidToSidW(text, &known))
            continue;
        const bool same = EqualSid(sid, known);
        // The converted SID is freed each time, before the result of the comparison is used.
        LocalFree(known);
        if (same)
            return true;
    }
    return false;
}

struct Security
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    explicit Security(const QString &path)
    {
        std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        // On failure the descriptor is cleared, so isValid is false and the destructor frees
        // nothing.
        if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                  nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
            descriptor = nullptr;
    }
    ~Security()
    {
        if (descriptor)
            LocalFree(descriptor);
    }
    // Not copyable: a copy would free the same descriptor twice.
    Security(const Security &) = delete;
    Security &operator=(const Security &) = delete;

    bool isValid() const { return descriptor != nullptr; }

    // The accounts besides the trusted ones that the access list lets change it; without
    // an access list, everyone may.
    QStringList changers(ACCESS_MASK change, const std::vector<BYTE> &user) const
    {
        // A null access list grants everyone full access, so everyone is reported.
        if (!dacl)
            return {QStringLiteral("todos")};
        QStringList names;
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            void *entry = nullptr;
            if (!GetAce(dacl, i, &entry))
                continue;
            const auto *header = static_cast<const ACE_HEADER *>(entry);
            // Entries for what is created inside apply to nothing here; denials are not
            // weighed against grants.
            if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
                continue;
            auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
            // The SID is stored inline, starting at SidStart.
            PSID sid = &allowed->SidStart;
            if ((allowed->Mask & change) && !trusted(sid, user)) {
                const QString name = WindowsSecurity::accountName(sid);
                // An account named by several entries is listed once.
                if (!names.contains(name))
                    names << name;
            }
        }
        return names;
    }

    bool ownedByOther(const std::vector<BYTE> &user) const
    {
        // When no owner was returned, there is no owner warning.
        return owner && !trusted(owner, user);
    }
};

} // namespace

QStringList warnings(const QString &path)
{
    // The file that is read: a link's target.
    const QString target = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, and such a file gets no warnings.
    if (target.isEmpty())
        return {};
    const Security file(target);
    if (!file.isValid())
        return {};
    const std::vector<BYTE> user = WindowsSecurity::currentUserSid();
    const QString shown = QDir::toNativeSeparators(path);
    QStringList found;
    const QStringList writers = file.changers(FileChange, user);
    if (!writers.isEmpty())
        found << QStringLiteral("aviso: %1: outros usuários podem alterar este arquivo "
                                "(escrita permitida a %2)")
                     .arg(shown, writers.join(QStringLiteral(", ")));
    if (file.ownedByOther(user))
        found << QStringLiteral("aviso: %1: o arquivo pertence a outro usuário (%2)")
                     .arg(shown, WindowsSecurity::accountName(file.owner));
    // The folder is the resolved target's, not the link's.
    const QString folder = QFileInfo(target).absolutePath();
    const Security dir(folder);
    if (dir.isValid()) {
        const QStringList replacers = dir.changers(FolderChange, user);
        // A folder owned by another account warns even when no other account may write to it; the
        // message then names that owner.
        if (!replacers.isEmpty() || dir.ownedByOther(user))
            found << QStringLiteral("aviso: %1: outros usuários podem trocar este arquivo (a "
                                    "pasta %2 permite escrita a %3)")
                         .arg(shown, QDir::toNativeSeparators(folder),
                              (replacers.isEmpty()
                                   ? QStringList{WindowsSecurity::accountName(dir.owner)}
                                   : replacers)
                                  .join(QStringLiteral(", ")));
    }
    return found;
}

} // namespace vorlane::FileTrust
