/*
 * Declares the write subcommand's name, its synopsis, and the one-line summary shown in the
 * overview, plus the hooks that add its options, describe it and run it.
 */
#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane write: settings from a file and/or FIELD=VALUE into one board, as "Gravar" does.
class WriteCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("write"); }
    QString synopsis() const override
    {
        // The synopsis shows the three value sources as alternatives, though run accepts them
        // together.
        return QStringLiteral(
            "write BOARD (--from FILE | --set FIELD=VALUE ... | --secret FIELD ...) "
            "[--identity keep|file] [--allow-duplicate-ip] [--direct IP | --range FAIXA... | "
            "--site NOME...] [--wait MS] [--json]");
    }
    QString summary() const override
    {
        return QStringLiteral("Grava num Vorlane a configuração de um arquivo e/ou campos "
                              "dados.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
