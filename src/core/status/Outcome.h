#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vorlane {

// What an operation on a board came to: a search, a write or an upload as the status shows
// it once it is over, and a board's commissioning. Every front end words an outcome from the
// one table behind Outcomes: its text, its code in the journal and the command line's exit
// status for it.
enum class Outcome
{
    SearchWithoutResults,
    SearchComplete,
    WriteFailed,
    WriteComplete,
    UploadFailed,
    UploadComplete,
    InvalidState,
    Done,
    Unchanged,
    NotFound,
    SharedIp,
    SharedMac,
    Unreachable,
    NoConfirmation,
    OtherConfiguration,
    SilentAfterWrite,
    SilentAfterFirmware,
    WrongVersion,
    Stopped,
};

namespace Outcomes {

// The outcome's text, its %1, %2 ... filled from arguments in order.
QString text(Outcome outcome, const QStringList &arguments = {});
// The outcome's name in the journal ("write-failed"): it never changes, whatever the text.
QString code(Outcome outcome);
std::optional<Outcome> fromCode(const QString &code);
// The exit status that vorlane reports for it.
int exitStatus(Outcome outcome);
// Whether the text takes arguments: one without can be recognised by its text.
bool hasArguments(Outcome outcome);
// Every outcome, in the table's order.
QList<Outcome> all();

} // namespace Outcomes
} // namespace vorlane
