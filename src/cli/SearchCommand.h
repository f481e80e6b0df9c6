/*
 * Declares the search command's name, synopsis and summary strings, along with the three Command
 * hooks defined in SearchCommand.cpp: addOptions, description and run.
 */
#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane search: the boards that answer, in answer order.
class SearchCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("search"); }
    QString synopsis() const override
    {
        // --direct, --range and --site are shown as alternatives, and the remaining options are
        // independent.
        return QStringLiteral("search [--direct IP | --range FAIXA... | --site NOME...] "
                              "[--broadcast] [--connections N] [--connect-timeout MS] "
                              "[--wait MS] [--json]");
    }
    QString summary() const override
    {
        return QStringLiteral("Procura os Vorlanes e lista MAC, IP, versão, modo de operação "
                              "e método IP.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
