#pragma once

#include "LinkSearch.h"
#include "PlantAudit.h"
#include "journal/JournalLocation.h"

#include <QObject>

namespace vorlane {

class CommissionTable;
class ConfigLink;

// "Verificar contra o plano..." without widgets: a fresh search through the window's borrowed
// link, then the audit of the boards found against the checked rows as a plan (the other
// boards against the journal), with each row's verdict as its state and its differences as
// its pane's lines.
class TableAudit : public QObject
{
    Q_OBJECT

public:
    // link: the main window's bound link; its operation state must stay idle meanwhile.
    TableAudit(CommissionTable &table, ConfigLink &link, QObject *parent = nullptr);
    ~TableAudit() override;

    void setSearchWait(int ms) { m_waitMs = ms; }
    void setAdapters(const AdapterSource &adapters) { m_search.setAdapters(adapters); }
    // The journal whose verified writes say what the boards outside the plan should hold.
    void setJournal(const JournalLocation &location) { m_journal = location; }

    // Starts the search. False when it could not go out; finished() then does not come.
    bool start();
    bool isRunning() const { return m_search.isRunning(); }

    const PlantAudit &audit() const { return m_audit; }
    // The counts of the verdicts, then the boards found that the table does not list.
    QString summary() const;

Q_SIGNALS:
    void finished();

private:
    void searched();

    CommissionTable &m_table;
    LinkSearch m_search;
    std::optional<JournalLocation> m_journal;
    int m_waitMs = 1000;
    PlantAudit m_audit;
    QStringList m_outside;
};

} // namespace vorlane
