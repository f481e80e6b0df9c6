#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane ping: the ping window's run on the command line.
class PingCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("ping"); }
    QString synopsis() const override { return QStringLiteral("ping HOST [-c N] [--json]"); }
    QString summary() const override
    {
        return QStringLiteral("Envia ecos ICMP a um endereço, como a janela PING.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
