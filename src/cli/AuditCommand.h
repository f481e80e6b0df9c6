#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane audit: one search, and every board found or expected against the plan or the
// journal's verified writes.
class AuditCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("audit"); }
    QString synopsis() const override
    {
        return QStringLiteral("audit [PLAN] [--direct IP] [--wait MS] [--json] [--csv FILE]");
    }
    QString summary() const override
    {
        return QStringLiteral("Confere os Vorlanes encontrados com o plano ou com o diário.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
