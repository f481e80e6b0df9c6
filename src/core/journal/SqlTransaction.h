#pragma once

#include <QString>
#include <functional>

class QSqlDatabase;
class QSqlQuery;

namespace vorlane {

// How a transaction takes its lock: SQLite's deferred one waits for the first write, the
// immediate one (SQLite only) takes the write lock at once, for a read that a write follows.
enum class TransactionLock
{
    Deferred,
    Immediate,
};

// Runs work in one transaction of db: all of it stays, or none. work returns false, with
// why, to give up; when it does, or the commit fails, the transaction is rolled back and
// why tells the first failure.
bool runTransaction(QSqlDatabase &db, const std::function<bool(QString &why)> &work, QString &why,
                    TransactionLock lock = TransactionLock::Deferred);

// Runs the prepared query, or statement when one is given; false, with the driver's reason in
// why, when it fails.
bool execQuery(QSqlQuery &query, QString &why, const QString &statement = {});

} // namespace vorlane
