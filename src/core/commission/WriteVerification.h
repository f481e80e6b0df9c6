#pragma once

#include "CommissionOutcome.h"
#include "protocol/BoardConfig.h"

#include <QHostAddress>
#include <QStringList>
#include <optional>

namespace vorlane {

// What the board's replies make of a record written to it, for every verified write (the
// command line's and the commissioning's): only a SETC reporting the record sent confirms
// it; a search reply verifies it once the board reports every field it can be asked to
// hold. When the wait ends first, the outcome says whether the board stayed silent or
// reported something else, and what.
class WriteVerification
{
public:
    explicit WriteVerification(BoardConfig sent);

    const BoardConfig &sent() const { return m_sent; }
    // Whether a SETC's record confirms the write: the board's and holding the record sent.
    bool confirms(const BoardConfig &setc) const;
    // A search reply: true when it is the board's and reports the record sent. Replies of
    // other boards are passed over.
    bool verifies(const BoardConfig &reply);
    bool answered() const { return m_answered; }
    // The fields that the board's latest reply lacks of the record sent.
    const QStringList &differing() const { return m_differing; }
    // The outcome of a verification whose wait ended without verifies(): silent after the
    // write, or another configuration with its fields.
    CommissionOutcome failure() const;

private:
    BoardConfig m_sent;
    bool m_answered = false;
    QStringList m_differing;
};

// Where the direct link reaches a board once it holds sent: at the record's new IP when the
// write changes it, else where the board answered before (a board behind a router may report
// an IP other than the one it is reached at).
QHostAddress directAddressAfterWrite(const BoardConfig &reported, const BoardConfig &sent,
                                     const QHostAddress &answeredAt);

} // namespace vorlane
