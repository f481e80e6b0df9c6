#pragma once

#include "status/Outcome.h"

#include <QString>

namespace vorlane {

// How commissioning ended for one board: one outcome of the table that every front end
// words its outcomes from (status/Outcome.h), with its text for this board. The status is
// the exit status the command line reports for it.
class CommissionOutcome
{
public:
    using Result = Outcome;

    static CommissionOutcome done();
    static CommissionOutcome unchanged();
    static CommissionOutcome notFound();
    static CommissionOutcome sharedIp(const QString &ip, qsizetype boards);
    // More than one board answers with the MAC: nothing may be sent, every one would take it.
    static CommissionOutcome sharedMac(const QString &mac, qsizetype boards);
    // The window's text for a board that its echo did not reach.
    static CommissionOutcome unreachable(const QString &windowText);
    static CommissionOutcome noConfirmation();
    // fields: the names of the fields that differ, joined by ", ".
    static CommissionOutcome otherConfiguration(const QString &fields);
    static CommissionOutcome silentAfterWrite();
    static CommissionOutcome firmwareFailed();
    static CommissionOutcome silentAfterFirmware(int seconds);
    static CommissionOutcome wrongVersion(const QString &reported, const QString &expected);
    // A board that had not started when the run was stopped ("Parar", Ctrl-C).
    static CommissionOutcome stopped();

    Result result() const { return m_result; }
    const QString &text() const { return m_text; }
    int status() const { return Outcomes::exitStatus(m_result); }
    // Done or Unchanged: the board is in its target state.
    bool succeeded() const;

    friend bool operator==(const CommissionOutcome &, const CommissionOutcome &) = default;

private:
    explicit CommissionOutcome(Result result, const QStringList &arguments = {});

    Result m_result = Result::NotFound;
    QString m_text;
};

} // namespace vorlane
