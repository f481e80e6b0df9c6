/*
 * Gives each owner a connection name made of the prefix and a fresh UUID, and on destruction
 * closes and unregisters that connection only if one was added under it.
 */
#include "SqlConnectionName.h"

#include <QSqlDatabase>
#include <QUuid>

namespace vorlane {

SqlConnectionName::SqlConnectionName(const QString &prefix)
    : m_name(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

SqlConnectionName::~SqlConnectionName()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
}

} // namespace vorlane
