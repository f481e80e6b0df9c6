#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane site add|list: the saved ranges that vorlane search --site NAME sweeps.
class SiteCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("site"); }
    QString synopsis() const override
    {
        return QStringLiteral("site add NOME FAIXA... | site list [--json]");
    }
    QString summary() const override
    {
        return QStringLiteral("Salva e lista sites: faixas de endereços para search --site.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
