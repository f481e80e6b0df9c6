#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane plan: a commissioning plan with one row per board found, to fill in.
class PlanCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("plan"); }
    QString synopsis() const override
    {
        return QStringLiteral("plan [FILE] [--ip-from A.B.C.D] [--wait MS]");
    }
    QString summary() const override
    {
        return QStringLiteral("Escreve um plano de comissionamento com os Vorlanes "
                              "encontrados.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
