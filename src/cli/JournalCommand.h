#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane journal sync: sends the local journal's waiting entries to the team journal.
class JournalCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("journal"); }
    QString synopsis() const override { return QStringLiteral("journal sync [--json]"); }
    QString summary() const override
    {
        return QStringLiteral("Envia ao diário da equipe (VORLANE_TEAM_JOURNAL) as entradas "
                              "que esperam.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
