/*
 * Runs a prepared commissioning request through the engine and reports the outcome as console
 * rows, a summary, an optional report file and an optional JSON object. Engine events pass through
 * a chain of observers: the engine reports to CommissionResults, which forwards to the journal
 * when one is requested, which forwards to ProgressObserver, which drives the UploadProgress rows.
 * Refused boards are recorded and printed before the engine starts, and missing rows are added
 * after it finishes. The exit status comes from the results, raised when the report file cannot be
 * saved.
 */
#include "CommissionRun.h"

#include "CliJournal.h"
#include "Console.h"
#include "ExitStatus.h"
#include "InterruptWatcher.h"
#include "UploadProgress.h"
#include "commission/CommissionEngine.h"
#include "commission/CommissionJournal.h"
#include "commission/CommissionResults.h"
#include "status/EventWait.h"

#include <QJsonArray>
#include <optional>

namespace vorlane::cli {
namespace {

// Shows each board's step and stream on its progress row.
class ProgressObserver : public CommissionObserver
{
public:
    // Keeps a reference, so the UploadProgress must outlive the observer; runCommission declares
    // it first.
    explicit ProgressObserver(UploadProgress &progress)
        : m_progress(progress)
    {}

    void stepStarted(int job, CommissionStep step) override
    {
        // A new step resets the row to 0 of 0 and shows that step's text.
        m_progress.update(job, 0, 0, commissionStepText(step));
    }
    void stepProgress(int job, qint64 done, qint64 total) override
    {
        // Byte counts are always labelled as the firmware step, whatever step raised them.
        m_progress.update(job, done, total, commissionStepText(CommissionStep::Firmware));
    }
    // Nothing is shown when a step ends; the row changes again only at the next step or when the
    // board finishes.
    void stepFinished(int, CommissionStep, const CommissionOutcome &) override {}
    void boardFinished(int job, const CommissionOutcome &outcome) override
    {
        // The outcome text goes through boardText, so any control or line feed in it shows as \xNN
        // and the row stays on one line.
        m_progress.finish(job, Console::boardText(outcome.text()), outcome.succeeded());
    }

private:
    UploadProgress &m_progress;
};

QString rowLabel(const CommissionJob &job)
{
    QString label = job.reported.macText();
    if (!job.tag.isEmpty())
        label += QStringLiteral(" ") + Console::boardText(job.tag);
    return label + QStringLiteral("  ") +
           job.reported.addressText(BoardConfig::Field::IP).leftJustified(15);
}

} // namespace

int runCommission(const CommissionRunRequest &request)
{
    // Once, before the journal hashes them: every board gets these bytes.
    QList<CommissionJob> jobs = request.jobs;
    readFirmwareFiles(jobs);
    CommissionEngine engine(request.link->link());
    CommissionEngine::Settings settings;
    // Only the reboot wait is taken from the request; every other setting keeps its default.
    settings.rebootWaitSeconds = request.rebootWaitSeconds;
    engine.setSettings(settings);

    CommissionResults results(engine);
    // The results start from the planned jobs and their changes before any refusal, engine event
    // or missing row is added.
    results.reset(request.jobs, request.changes);
    // Refused before anything is sent: said first.
    for (const CommissionPreparation::Refusal &refusal : request.refused) {
        results.addRefused(refusal.job, refusal.outcome);
        // Each line is printed only in text mode; under --json the refusal appears only in the
        // results.
        if (!request.json)
            Console::out(rowLabel(refusal.job) + QStringLiteral("  ") + refusal.outcome.text() +
                         QLatin1Char('\n'));
    }
    // JSON is silent, so standard output holds only the final object. A terminal gets bars;
    // anything else gets one line per board.
    UploadProgress progress(request.json                  ? UploadProgress::Mode::Silent
                            : Console::outputIsTerminal() ? UploadProgress::Mode::Bars
                                                          : UploadProgress::Mode::Lines);
    QList<QString> labels;
    for (const CommissionJob &job : request.jobs)
        labels << rowLabel(job);
    // Row i is the label of job i, in request order; the job numbers the observer receives index
    // these rows.
    progress.setRows(labels);
    ProgressObserver shown(progress);
    std::optional<CommissionJournal> journal;
    if (request.journal) {
        // Every intent in one transaction before the first request.
        journal.emplace(request.journal->recorder());
        // Each intent is recorded with the adapter on which its MAC was found.
        journal->begin(jobs, [&](const QString &mac) {
            return adapterText(request.link->discovery().origin(mac));
        });
        request.journal->tell(request.commandName);
        journal->setForward(&shown);
    }
    // Picks the end of the chain: results, then journal, then progress when journaling; otherwise
    // results feed the progress directly.
    results.setForward(journal ? static_cast<CommissionObserver *>(&*journal) : &shown);
    // The observer is set before start, so no engine event can be missed.
    engine.setObserver(&results);

    // Only the engine reads the replies while it runs.
    request.link->session().operationState.set(OperationState::Idle);
    EventWait over;
    // The wait ends when the engine reports finished.
    QObject::connect(&engine, &CommissionEngine::finished, &over, &EventWait::end);
    // Ctrl-C acts as the window's "Parar": the report and the journal are still written.
    InterruptWatcher interrupt;
    // The lambda runs in the engine's context; stop() lets the work already under way finish, so
    // the report and journal are still written.
    QObject::connect(&interrupt, &InterruptWatcher::interrupted, &engine, [&] {
        Console::err(QStringLiteral("vorlane %1: Interrompendo: aguardando o que está em "
                                    "andamento terminar (Ctrl-C de novo encerra já).\n")
                         .arg(request.commandName));
        engine.stop();
    });
    // With no jobs the engine is not started and the wait is skipped, so the run goes straight to
    // reporting.
    if (!jobs.isEmpty()) {
        engine.start(jobs);
        over.run();
    }
    // Flushed before any further line, so the missing rows and the summary come after the last
    // progress row.
    progress.flush();
    if (request.journal)
        request.journal->tell(request.commandName);

    // Missing boards are added only after the run and are printed after the boards that answered.
    for (const CommissionRunRequest::MissingRow &row : request.missing) {
        results.addMissing(row.mac, row.tag, row.location);
        if (!request.json)
            Console::out(row.mac + QStringLiteral("  ") + CommissionOutcome::notFound().text() +
                         QLatin1Char('\n'));
    }

    // The status covers every board recorded in the results, refused and missing ones included.
    int status = results.status();
    if (!request.reportPath.isEmpty()) {
        QString error;
        if (!saveCommissionReport(request.reportPath, results.reportRows(), &error)) {
            Console::err(
                QStringLiteral("vorlane %1: relatório: %2\n").arg(request.commandName, error));
            // A report that cannot be saved raises the status to at least BadUsage without
            // lowering it. For example, 0 becomes 2, while 6 stays 6.
            status = std::max(status, int(BadUsage));
        }
    }

    if (request.json) {
        QJsonArray boards;
        for (const CommissionBoardResult &board : results.boards()) {
            // Only boards that answered go under "boards"; missing ones are listed separately, by
            // MAC only.
            if (board.answered)
                boards.append(board.toJson());
        }
        Console::json({{QStringLiteral("command"), request.commandName},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("boards"), boards},
                       {QStringLiteral("missing"),
                        [&] {
                            QJsonArray missing;
                            for (const CommissionRunRequest::MissingRow &row : request.missing)
                                missing.append(row.mac);
                            return missing;
                        }()},
                       {QStringLiteral("unplanned"), QJsonArray::fromStringList(request.unplanned)},
                       {QStringLiteral("warnings"), QJsonArray::fromStringList(request.warnings)}});
    } else {
        Console::out(results.summary() + QLatin1Char('\n'));
    }
    return status;
}

} // namespace vorlane::cli
