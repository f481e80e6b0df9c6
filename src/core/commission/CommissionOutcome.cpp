#include "CommissionOutcome.h"

namespace vorlane {

// Because the text is stored with the result, the defaulted equality compares both. Two outcomes
// with the same result but different arguments are therefore unequal.
CommissionOutcome::CommissionOutcome(Result result, const QStringList &arguments)
    : m_result(result)
    , m_text(Outcomes::text(result, arguments))
{}

CommissionOutcome CommissionOutcome::done()
{
    return CommissionOutcome(Result::Done);
}

CommissionOutcome CommissionOutcome::unchanged()
{
    return CommissionOutcome(Result::Unchanged);
}

CommissionOutcome CommissionOutcome::notFound()
{
    return CommissionOutcome(Result::NotFound);
}

CommissionOutcome CommissionOutcome::sharedIp(const QString &ip, qsizetype boards)
{
    // The board count goes into the text as a decimal string.
    return CommissionOutcome(Result::SharedIp, {ip, QString::number(boards)});
}

CommissionOutcome CommissionOutcome::sharedMac(const QString &mac, qsizetype boards)
{
    return CommissionOutcome(Result::SharedMac, {mac, QString::number(boards)});
}

CommissionOutcome CommissionOutcome::unreachable(const QString &windowText)
{
    return CommissionOutcome(Result::Unreachable, {windowText});
}

CommissionOutcome CommissionOutcome::noConfirmation()
{
    return CommissionOutcome(Result::NoConfirmation);
}

CommissionOutcome CommissionOutcome::otherConfiguration(const QString &fields)
{
    return CommissionOutcome(Result::OtherConfiguration, {fields});
}

CommissionOutcome CommissionOutcome::silentAfterWrite()
{
    return CommissionOutcome(Result::SilentAfterWrite);
}

// The upload's own failure, as the status words it.
CommissionOutcome CommissionOutcome::firmwareFailed()
{
    // The factory's name differs from its result: firmwareFailed yields UploadFailed.
    return CommissionOutcome(Result::UploadFailed);
}

CommissionOutcome CommissionOutcome::silentAfterFirmware(int seconds)
{
    return CommissionOutcome(Result::SilentAfterFirmware, {QString::number(seconds)});
}

CommissionOutcome CommissionOutcome::wrongVersion(const QString &reported, const QString &expected)
{
    return CommissionOutcome(Result::WrongVersion, {reported, expected});
}

CommissionOutcome CommissionOutcome::stopped()
{
    return CommissionOutcome(Result::Stopped);
}

bool CommissionOutcome::succeeded() const
{
    // Every other result counts as a failure, including Stopped, NotFound and the refusals, for
    // the journal and for front ends alike.
    return m_result == Result::Done || m_result == Result::Unchanged;
}

} // namespace vorlane
