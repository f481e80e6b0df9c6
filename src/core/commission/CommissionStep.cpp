/*
 * Names each commissioning step twice. commissionStepText gives the Portuguese label shown in row
 * states and in detail text, and commissionStepName gives the fixed lower-case key written into
 * results' JSON. A value outside the four cases yields an empty string.
 */
#include "CommissionJob.h"

namespace vorlane {

QString commissionStepText(CommissionStep step)
{
    switch (step) {
    case CommissionStep::Write:
        return QStringLiteral("Gravando");
    case CommissionStep::Verify:
        return QStringLiteral("Verificando");
    case CommissionStep::Firmware:
        return QStringLiteral("Enviando firmware");
    case CommissionStep::RebootWait:
        return QStringLiteral("Aguardando reinício");
    }
    return {};
}

QString commissionStepName(CommissionStep step)
{
    switch (step) {
    case CommissionStep::Write:
        return QStringLiteral("write");
    case CommissionStep::Verify:
        return QStringLiteral("verify");
    case CommissionStep::Firmware:
        return QStringLiteral("firmware");
    case CommissionStep::RebootWait:
        return QStringLiteral("reboot");
    }
    return {};
}

} // namespace vorlane
