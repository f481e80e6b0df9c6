#pragma once

#include "Journal.h"
#include "SqlConnectionName.h"

#include <QString>

namespace vorlane {

// The journal in a SQLite file, through Qt SQL: write-ahead log so that the window and
// vorlane can use it at once, a short busy time-out so that neither waits long on the other,
// the schema's version in the file (PRAGMA user_version). The file's folder is created
// readable by its owner only, the file 0600.
class LocalJournal : public Journal
{
public:
    // 2: the outcome's code beside its text (column outcome_code).
    static constexpr int SchemaVersion = 2;
    static constexpr int BusyTimeoutMs = 200;

    explicit LocalJournal(QString path);
    ~LocalJournal() override;
    LocalJournal(const LocalJournal &) = delete;
    LocalJournal &operator=(const LocalJournal &) = delete;

    // Creates the folder, the file and the schema where missing; false with errorText() when
    // the journal cannot be used (not a file, corrupt, a newer schema, no driver...).
    bool open();

    bool recordIntents(const QList<JournalEntry> &entries) override;
    bool complete(const QUuid &id, const JournalOutcome &outcome) override;
    bool discard(const QUuid &id) override;
    std::optional<QList<JournalEntry>> entries(const JournalQuery &query) override;
    QString location() const override { return m_path; }
    QString errorText() const override { return m_error; }

    // An entry that the team journal has not seen as it stands now.
    struct Unsynced
    {
        JournalEntry entry;
        qint64 revision = 0;
    };
    // The entries not yet synced, or changed since their last sync, oldest first.
    std::optional<QList<Unsynced>> unsynced();
    // Marks these entries synced, each as of the revision it was sent at (an entry completed
    // meanwhile stays unsynced).
    bool markSynced(const QList<Unsynced> &sent);

private:
    bool fail(const QString &why);
    // Creates the schema, or brings an older one to this version.
    bool upgradeSchema();

    QString m_path;
    SqlConnectionName m_connection;
    QString m_error;
    bool m_open = false;
};

} // namespace vorlane
