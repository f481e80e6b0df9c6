#pragma once

#include "CommissionEngine.h"
#include "CommissionJournal.h"
#include "CommissionPreparation.h"
#include "CommissionResults.h"
#include "CommissionTable.h"

#include <QHash>
#include <QObject>
#include <memory>

namespace vorlane {

class ConfigLink;

// What the commissioning window does with its table, without widgets: the dry run of the
// checked rows, the run through the engine with each row's step and stream, the retry of
// the failures, and the records that boards confirmed, for the main window.
class CommissionSession : public QObject, private CommissionObserver
{
    Q_OBJECT

public:
    // link: the main window's bound link; its operation state must stay idle meanwhile.
    CommissionSession(CommissionTable &table, ConfigLink &link, QObject *parent = nullptr);
    ~CommissionSession() override;

    void setLocalAddresses(const QList<QHostAddress> &addresses) { m_local = addresses; }
    void setEngineSettings(const CommissionEngine::Settings &settings);
    // Where each run's writes and uploads are journaled (not owned; null: nowhere), and the
    // adapter text of a board by MAC for its entries.
    void setJournal(JournalRecorder *recorder,
                    std::function<QString(const QString &mac)> adapterOf = {});

    // "1 alteração", "3 alterações", "Sem alterações".
    static QString changeCountText(qsizetype changes);

    // The dry run: each checked row's state says what would change or why the row is
    // refused; nothing is sent.
    void verify();
    // Runs the checked rows that can be prepared; refused rows say why. False when no row
    // could start (finished() then does not come).
    bool apply();
    void stop();
    bool isRunning() const;

    // "Concluídos: 3, sem alterações: 1, com falha: 1, não encontrados: 0" of the last run.
    const QString &summary() const { return m_summary; }
    // Boards whose write a SETC confirmed, by MAC text, with the record sent.
    const QHash<QString, BoardConfig> &confirmed() const { return m_confirmed; }
    // The report's rows: every row that a run has ended, in table order.
    QList<CommissionReportRow> reportRows() const;
    // The report's totals over those rows: "Vorlanes: 5; concluídos: 3, sem alterações: 1,
    // com falha: 1".
    QString reportTotals() const;

Q_SIGNALS:
    void runStarted();
    // The run is over: summary() and the rows hold its results.
    void finished();

private:
    struct Prepared
    {
        CommissionPreparation preparation;
        QList<int> tableRows; // the table row of each job
    };
    // Prepares the checked rows; every row gets its state (refusals included).
    Prepared prepare();
    void runFinished();

    void stepStarted(int job, CommissionStep step) override;
    void stepProgress(int job, qint64 done, qint64 total) override;
    void stepFinished(int job, CommissionStep step, const CommissionOutcome &outcome) override;
    void boardFinished(int job, const CommissionOutcome &outcome) override;

    CommissionTable &m_table;
    CommissionEngine m_engine;
    CommissionResults m_results;
    QList<QHostAddress> m_local;
    QList<int> m_jobRows;
    QString m_summary;
    QHash<QString, BoardConfig> m_confirmed;
    JournalRecorder *m_recorder = nullptr;
    std::function<QString(const QString &)> m_adapterOf;
    std::unique_ptr<CommissionJournal> m_journal;
};

} // namespace vorlane
