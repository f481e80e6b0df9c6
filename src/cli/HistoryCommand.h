#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane history: the journal's entries, newest first, with the fields each changed. Reads
// the local journal only: no network, so it runs while another program holds port 5001.
class HistoryCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("history"); }
    QString synopsis() const override
    {
        return QStringLiteral("history [MAC] [--since DATE] [--json] [--csv]");
    }
    QString summary() const override
    {
        return QStringLiteral("Mostra o diário de alterações (de um Vorlane ou de todos).");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
