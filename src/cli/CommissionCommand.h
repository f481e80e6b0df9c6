/*
 * Declares the commission command, which writes, verifies and upgrades every board of a plan in
 * one run; the class gives only its name, usage and one-line summary inline.
 */
#pragma once

#include "Command.h"

namespace vorlane::cli {

// vorlane commission: every board of a plan written, verified and upgraded at once.
class CommissionCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("commission"); }
    QString synopsis() const override
    {
        // The bar in the usage text shows --range and --site as alternative ways to pick the
        // boards.
        return QStringLiteral("commission PLAN [--dry-run] [--ip-from A.B.C.D] "
                              "[--secret FIELD ...] [--allow-duplicate-ip] [--report FILE] "
                              "[--json] [--wait MS] [--reboot-wait S] [--range FAIXA... | "
                              "--site NOME...]");
    }
    QString summary() const override
    {
        return QStringLiteral("Grava, confere e atualiza de uma vez os Vorlanes de um plano.");
    }

protected:
    void addOptions(QCommandLineParser &parser) override;
    QString description() const override;
    int run(const QCommandLineParser &parser) override;
};

} // namespace vorlane::cli
