/*
 * Works out which board each plan row addresses. boardsAnsweringAt collects the found boards
 * reachable at one address, and planRowBoards uses it for every row that has a current IP, keeping
 * the row's own MAC cell when that IP is empty. Each result sets at most one of mac and problem,
 * so callers can test mac for emptiness.
 */
#include "PlanRowBoards.h"

#include "CommissionOutcome.h"

namespace vorlane {

QList<const ListedBoard *> boardsAnsweringAt(const QList<ListedBoard> &found,
                                             const QHostAddress &address)
{
    QList<const ListedBoard *> boards;
    for (const ListedBoard &board : found) {
        // One board matches once even when both its reported IP and its reply's sender equal
        // address. The pointers point into found, so they stay valid only while that list is
        // unchanged.
        if (recordIp(board.record) == address || board.origin.sender == address)
            boards << &board;
    }
    return boards;
}

QList<PlanRowBoard> planRowBoards(const CommissionPlan &plan, const QList<ListedBoard> &found)
{
    QList<PlanRowBoard> named;
    for (const PlanRow &row : plan.rows) {
        if (row.currentIp.isEmpty()) {
            named << PlanRowBoard{row.mac, {}};
            continue;
        }
        // A shared address would take the board's writes to whichever board answers first.
        const QList<const ListedBoard *> boards =
            boardsAnsweringAt(found, QHostAddress(row.currentIp));
        if (boards.isEmpty()) {
            named << PlanRowBoard{
                {}, QStringLiteral("nenhum Vorlane respondeu em %1").arg(row.currentIp)};
        } else if (boards.size() > 1) {
            QStringList macs;
            for (const ListedBoard *board : boards)
                macs << board->key;
            named << PlanRowBoard{{},
                                  CommissionOutcome::sharedIp(row.currentIp, boards.size()).text() +
                                      QStringLiteral(": ") + macs.join(QStringLiteral(", "))};
        } else if (!row.mac.isEmpty() && boards.constFirst()->key != row.mac) {
            // An empty MAC cell accepts whichever single board answers, but a MAC cell that names
            // another board makes a problem rather than being overridden.
            named << PlanRowBoard{{},
                                  QStringLiteral("em %1 responde o Vorlane %2, não o %3")
                                      .arg(row.currentIp, boards.constFirst()->key, row.mac)};
        } else {
            named << PlanRowBoard{boards.constFirst()->key, {}};
        }
    }
    return named;
}

} // namespace vorlane
