/*
 * Declares the show command's name, synopsis and summary strings, along with the addOptions,
 * description and run hooks defined in ShowCommand.cpp.
 */
#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane show: every field of one board's record, named.
class ShowCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("show"); }
    QString synopsis() const override
    {
        return QStringLiteral("show BOARD [--direct IP] [--wait MS] [--json] [--with-secrets]");
    }
    QString summary() const override
    {
        return QStringLiteral("Mostra todos os campos da configuração de um Vorlane.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
