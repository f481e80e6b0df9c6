#pragma once

#include "JournalEntry.h"
#include "LocalJournal.h"
#include "SqlConnectionName.h"

#include <QList>
#include <QString>
#include <optional>

namespace vorlane {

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
    // The address as messages show it: a password that the user put in it anyway, in the
    // URI's user part or as password=... (URI query or key=value form), reads "***".
    static QString shown(const QString &url);
};

// An entry that the server refused, and its reason.
struct RefusedEntry
{
    QUuid id;
    QString why;
};

// The team's journal in a PostgreSQL server, through Qt's QPSQL driver: the table journal,
// created when missing and given the column revision when it lacks it (docs/journal.md),
// which entries reach by an upsert on their id so that none is ever stored twice.
class TeamJournal
{
public:
    explicit TeamJournal(QString url);
    ~TeamJournal();
    TeamJournal(const TeamJournal &) = delete;
    TeamJournal &operator=(const TeamJournal &) = delete;

    // Connects, creates the table when missing and adds the column revision to an older one.
    bool open();
    // Stores the entries in one transaction; an entry already there is replaced only by a
    // newer revision of it, so that a slower sync never puts an older one back. An entry that
    // the server refuses is left out, in refused, and the others still go. False, with
    // errorText(), when the server could not be used: then none went.
    bool upsert(const QList<LocalJournal::Unsynced> &entries, QList<RefusedEntry> &refused);

    // The address without its password, for messages.
    QString location() const { return TeamJournalAddress::shown(m_url); }
    QString errorText() const { return m_error; }

private:
    bool fail(const QString &why);

    QString m_url;
    SqlConnectionName m_connection;
    QString m_error;
    bool m_open = false;
};

// What a sync did: how many entries went up and which the server refused, or why it could
// not.
struct JournalSyncResult
{
    bool ok = false;
    qsizetype sent = 0;
    QString problem; // "diário ... : why" when not ok
    // They wait in the local journal for the next sync.
    QList<RefusedEntry> refused;
    QString team; // the team journal, as messages name it

    // "diário da equipe ADDRESS: a entrada ID foi recusada (WHY)", one for each refused entry.
    QStringList refusalTexts() const;
};

// Sends every entry of the local journal that the team journal has not seen as it stands.
JournalSyncResult syncTeamJournal(LocalJournal &local, TeamJournal &team);

} // namespace vorlane
