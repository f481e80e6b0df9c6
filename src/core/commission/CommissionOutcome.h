#pragma once

#include <QString>

namespace vorlane {

// How commissioning ended for one board: one table for the command line, the window, the
// report and the journal. The text is what every front end shows; the status is the exit
// status the command line reports for it.
class CommissionOutcome
{
public:
    enum class Result
    {
        Done,
        Unchanged,
        NotFound,
        SharedIp,
        SharedMac,
        Unreachable,
        NoConfirmation,
        OtherConfiguration,
        SilentAfterWrite,
        FirmwareFailed,
        SilentAfterFirmware,
        WrongVersion,
        // A board that had not started when the run was stopped ("Parar", Ctrl-C).
        Stopped,
    };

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
    static CommissionOutcome stopped();

    Result result() const { return m_result; }
    const QString &text() const { return m_text; }
    int status() const;
    // Done or Unchanged: the board is in its target state.
    bool succeeded() const;

    friend bool operator==(const CommissionOutcome &, const CommissionOutcome &) = default;

private:
    CommissionOutcome(Result result, QString text);

    Result m_result = Result::NotFound;
    QString m_text;
};

} // namespace vorlane
