#include "SqlTransaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace vorlane {

bool runTransaction(QSqlDatabase &db, const std::function<bool(QString &why)> &work, QString &why,
                    TransactionLock lock)
{
    if (lock == TransactionLock::Immediate) {
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            why = begin.lastError().text();
            return false;
        }
    } else if (!db.transaction()) {
        why = db.lastError().text();
        return false;
    }
    if (!work(why)) {
        db.rollback();
        return false;
    }
    if (db.commit())
        return true;
    // A commit that fails can leave the transaction open (SQLite's busy database): it must
    // not take the connection's next statements in.
    why = db.lastError().text();
    db.rollback();
    return false;
}

bool execQuery(QSqlQuery &query, QString &why, const QString &statement)
{
    if (statement.isEmpty() ? query.exec() : query.exec(statement))
        return true;
    why = query.lastError().text();
    return false;
}

} // namespace vorlane
