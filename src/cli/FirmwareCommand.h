#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane firmware: the window's firmware upload to one board or to many at once.
class FirmwareCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("firmware"); }
    QString synopsis() const override
    {
        return QStringLiteral("firmware FILE BOARD... [--direct IP | --range FAIXA... | "
                              "--site NOME...] [--wait MS] [--json]");
    }
    QString summary() const override
    {
        return QStringLiteral("Envia um firmware a um ou a vários Vorlanes ao mesmo tempo.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
