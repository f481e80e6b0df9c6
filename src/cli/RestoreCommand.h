#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane restore: writes back to a board the record it had before a journal entry, as
// write --from FILE --identity file would, with the board's current passwords; verified by a
// search and itself journaled as a restore.
class RestoreCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("restore"); }
    QString synopsis() const override
    {
        return QStringLiteral("restore BOARD [--entry ID] [--dry-run] [--allow-duplicate-ip] "
                              "[--secret FIELD] [--direct IP | --range FAIXA... | --site NOME...] "
                              "[--wait MS] [--json]");
    }
    QString summary() const override
    {
        return QStringLiteral("Devolve a um Vorlane a configuração de antes de uma alteração.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
