#pragma once

#include "CommissionPlan.h"
#include "discovery/BoardListReport.h"

#include <QHostAddress>
#include <QList>
#include <QString>

namespace vorlane {

// The boards that answer at address, in the order found: those that report it as their IP
// and those whose replies come from it.
QList<const ListedBoard *> boardsAnsweringAt(const QList<ListedBoard> &found,
                                             const QHostAddress &address);

// The board a plan row names, by MAC: its MAC cell, or the one board answering at its IP
// atual. problem (for the IP atual cell) when the current IP names no board, or more than
// one, or another than the MAC; mac is empty then.
struct PlanRowBoard
{
    QString mac;
    QString problem;
};
// One for each row of the plan, in its order.
QList<PlanRowBoard> planRowBoards(const CommissionPlan &plan, const QList<ListedBoard> &found);

} // namespace vorlane
