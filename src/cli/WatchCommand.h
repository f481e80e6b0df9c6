#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane watch: the boards as they come, go and change, until interrupted.
class WatchCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("watch"); }
    QString synopsis() const override
    {
        return QStringLiteral("watch [--interval MS] [--leave-after N] [--json] [--journal]");
    }
    QString summary() const override
    {
        return QStringLiteral("Acompanha os Vorlanes: quem aparece, quem sai e o que muda.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
