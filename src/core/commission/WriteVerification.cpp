/*
 * Tracks one written record against the board's replies: confirms checks a SETC, verifies records
 * each search reply carrying the same MAC, and failure turns the latest such reply into an
 * outcome.
 */
#include "WriteVerification.h"

#include "config/RecordChanges.h"

namespace vorlane {

WriteVerification::WriteVerification(BoardConfig sent)
    : m_sent(std::move(sent))
{}

bool WriteVerification::confirms(const BoardConfig &setc) const
{
    return setc.mac() == m_sent.mac() && holdsRecord(m_sent, setc);
}

bool WriteVerification::verifies(const BoardConfig &reply)
{
    // Another board's reply leaves answered and differing untouched.
    if (reply.mac() != m_sent.mac())
        return false;
    m_answered = true;
    m_differing = unverifiedFields(m_sent, reply);
    return m_differing.isEmpty();
}

CommissionOutcome WriteVerification::failure() const
{
    // A board that answered with every field would have been verified.
    if (!m_answered || m_differing.isEmpty())
        return CommissionOutcome::silentAfterWrite();
    return CommissionOutcome::otherConfiguration(m_differing.join(QStringLiteral(", ")));
}

QHostAddress directAddressAfterWrite(const BoardConfig &reported, const BoardConfig &sent,
                                     const QHostAddress &answeredAt)
{
    const QString ip = sent.addressText(BoardConfig::Field::IP);
    // The IPs are compared as text, so an unchanged IP keeps the address the board actually
    // answered at.
    if (ip == reported.addressText(BoardConfig::Field::IP))
        return answeredAt;
    return QHostAddress(ip);
}

} // namespace vorlane
