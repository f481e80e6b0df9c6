#pragma once

#include <QString>
#include <vector>
#include <windows.h>

namespace vorlane::WindowsSecurity {

// The security identifier of the account the program runs as; empty when unknown.
std::vector<BYTE> currentUserSid();

// "DOMAIN\name" of an account, or its S-1-... text when it has no name here.
QString accountName(PSID sid);

// Security attributes whose access list names the program's account alone, with full
// access, and none inherited from the folder. Folders pass it on to what is created in them.
class OwnerOnly
{
public:
    OwnerOnly();
    ~OwnerOnly();
    OwnerOnly(const OwnerOnly &) = delete;
    OwnerOnly &operator=(const OwnerOnly &) = delete;

    bool isValid() const { return m_acl != nullptr; }
    SECURITY_ATTRIBUTES *attributes() { return &m_attributes; }
    // Sets the access list of the file or folder at path; false with the reason.
    bool apply(const QString &path, QString *error) const;

private:
    std::vector<BYTE> m_sid;
    PACL m_acl = nullptr;
    SECURITY_DESCRIPTOR m_descriptor = {};
    SECURITY_ATTRIBUTES m_attributes = {};
};

} // namespace vorlane::WindowsSecurity
