/*
 * Declares the export command, which saves one board's reported configuration to a file; the name,
 * usage and summary are given inline.
 */
#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane export: one board's record into a configuration file.
class ExportCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString synopsis() const override
    {
        // The usage text lists only --direct and --wait as the search options, not the range
        // options.
        return QStringLiteral("export BOARD FILE [--direct IP] [--wait MS] [--with-secrets] "
                              "[--json]");
    }
    QString summary() const override
    {
        return QStringLiteral("Salva a configuração de um Vorlane num arquivo.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
