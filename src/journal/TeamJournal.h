#pragma once

#include "JournalEntry.h"
#include "SqlConnectionName.h"

#include <QList>
#include <QString>
#include <optional>

namespace vorlane {

class LocalJournal;

// A team journal's server, from postgresql://user@host:port/dbname. host may be a Unix
// socket's folder, percent-encoded (%2Ftmp%2Fpg). No password: libpq takes it from the
// user's ~/.pgpass, as PostgreSQL's own tools do.
struct TeamJournalAddress
{
    QString user;
    QString host;
    int port = 5432;
    QString database;

    // nullopt, with the reason, for anything else than the form above.
    static std::optional<TeamJournalAddress> parse(const QString &url, QString *error);
};

// The team's journal in a PostgreSQL server, through Qt's QPSQL driver: the table journal,
// created when missing (docs/journal.md), which entries reach by an upsert on their id so
// that none is ever stored twice.
class TeamJournal
{
public:
    explicit TeamJournal(QString url);
    ~TeamJournal();
    TeamJournal(const TeamJournal &) = delete;
    TeamJournal &operator=(const TeamJournal &) = delete;

    // Connects and creates the table when missing.
    bool open();
    // Stores or updates the entries in one transaction.
    bool upsert(const QList<JournalEntry> &entries);

    QString location() const { return m_url; }
    QString errorText() const { return m_error; }

private:
    bool fail(const QString &why);

    QString m_url;
    SqlConnectionName m_connection;
    QString m_error;
    bool m_open = false;
};

// What a sync did: how many entries went up, or why it could not.
struct JournalSyncResult
{
    bool ok = false;
    qsizetype sent = 0;
    QString problem; // "diário ... : why" when not ok
};

// Sends every entry of the local journal that the team journal has not seen as it stands.
JournalSyncResult syncTeamJournal(LocalJournal &local, TeamJournal &team);

} // namespace vorlane
