#pragma once

#include <QString>

namespace vorlane {

// The name of a Qt SQL connection that belongs to one object: unique to it, and closed and
// removed with it, so that two journals (or a journal opened twice) never share one.
class SqlConnectionName
{
public:
    explicit SqlConnectionName(const QString &prefix);
    ~SqlConnectionName();
    SqlConnectionName(const SqlConnectionName &) = delete;
    SqlConnectionName &operator=(const SqlConnectionName &) = delete;

    const QString &name() const { return m_name; }

private:
    QString m_name;
};

} // namespace vorlane
