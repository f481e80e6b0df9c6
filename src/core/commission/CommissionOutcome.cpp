#include "CommissionOutcome.h"

#include <utility>

namespace vorlane {

CommissionOutcome::CommissionOutcome(Result result, QString text)
    : m_result(result)
    , m_text(std::move(text))
{}

CommissionOutcome CommissionOutcome::done()
{
    return {Result::Done, QStringLiteral("Concluído")};
}

CommissionOutcome CommissionOutcome::unchanged()
{
    return {Result::Unchanged, QStringLiteral("Sem alterações")};
}

CommissionOutcome CommissionOutcome::notFound()
{
    return {Result::NotFound, QStringLiteral("Não encontrado")};
}

CommissionOutcome CommissionOutcome::sharedIp(const QString &ip, qsizetype boards)
{
    return {Result::SharedIp,
            QStringLiteral("IP %1 informado por %2 Vorlanes").arg(ip).arg(boards)};
}

CommissionOutcome CommissionOutcome::sharedMac(const QString &mac, qsizetype boards)
{
    return {Result::SharedMac,
            QStringLiteral("MAC %1 informado por %2 Vorlanes").arg(mac).arg(boards)};
}

CommissionOutcome CommissionOutcome::unreachable(const QString &windowText)
{
    return {Result::Unreachable, windowText};
}

CommissionOutcome CommissionOutcome::noConfirmation()
{
    return {Result::NoConfirmation, QStringLiteral("Sem confirmação")};
}

CommissionOutcome CommissionOutcome::otherConfiguration(const QString &fields)
{
    return {Result::OtherConfiguration,
            QStringLiteral("Confirmou, mas informa outra configuração: %1").arg(fields)};
}

CommissionOutcome CommissionOutcome::silentAfterWrite()
{
    return {Result::SilentAfterWrite, QStringLiteral("Não respondeu após a gravação")};
}

CommissionOutcome CommissionOutcome::firmwareFailed()
{
    return {Result::FirmwareFailed, QStringLiteral("Falha ao carregar firmware")};
}

CommissionOutcome CommissionOutcome::silentAfterFirmware(int seconds)
{
    return {Result::SilentAfterFirmware,
            QStringLiteral("Não voltou em %1 s após o firmware").arg(seconds)};
}

CommissionOutcome CommissionOutcome::wrongVersion(const QString &reported, const QString &expected)
{
    return {Result::WrongVersion,
            QStringLiteral("Versão %1 após o firmware, esperada %2").arg(reported, expected)};
}

CommissionOutcome CommissionOutcome::stopped()
{
    return {Result::Stopped, QStringLiteral("Parado")};
}

int CommissionOutcome::status() const
{
    switch (m_result) {
    case Result::Done:
    case Result::Unchanged:
        return 0;
    case Result::NotFound:
    case Result::SharedIp:
    case Result::SharedMac:
        return 3;
    case Result::Unreachable:
        return 4;
    case Result::NoConfirmation:
    case Result::OtherConfiguration:
    case Result::SilentAfterWrite:
    case Result::Stopped:
        return 5;
    case Result::FirmwareFailed:
    case Result::SilentAfterFirmware:
    case Result::WrongVersion:
        return 6;
    }
    return 6;
}

bool CommissionOutcome::succeeded() const
{
    return m_result == Result::Done || m_result == Result::Unchanged;
}

} // namespace vorlane
