/*
 * Turns the table's rows into commission jobs, marks each row with its planned changes, warnings
 * or refusal, and runs the accepted jobs on the engine. prepare() reads the table's plan and calls
 * prepareCommission with every listed board and this computer's addresses. A job is kept only if
 * its MAC maps to a plan row and no clash warning names it. m_jobRows then maps each job index to
 * its table row for the progress callbacks. Engine events go to m_results, which forwards them
 * either to this controller or to the journal, which forwards them on. runFinished unlocks the
 * table and writes back each board's record and outcome.
 */
#include "CommissionController.h"

#include "TablePlan.h"
#include "journal/JournalEntry.h"

#include <QFileInfo>

namespace vorlane {
namespace {

QString firmwareLine(const CommissionJob &job)
{
    QString line = QStringLiteral("Firmware: %1").arg(QFileInfo(job.firmwarePath).fileName());
    if (!job.firmwareVersion.isEmpty())
        line += QStringLiteral(" (versão esperada %1)").arg(job.firmwareVersion);
    return line;
}

// "Diário (gravação): <id>", "Diário (firmware): <id>".
QStringList journalLines(const QList<std::pair<QString, QUuid>> &entries)
{
    QStringList lines;
    // The Write operation is shown as "gravação". Any other operation name is printed as it
    // stands, with the entry id without braces.
    for (const auto &[operation, id] : entries)
        lines << QStringLiteral("Diário (%1): %2")
                     .arg(operation == JournalEntry::Write ? QStringLiteral("gravação") : operation,
                          id.toString(QUuid::WithoutBraces));
    return lines;
}

} // namespace

CommissionController::CommissionController(CommissionTable &table, ConfigLink &link,
                                           QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_engine(link)
    , m_results(m_engine)
{
    // The results object must be the engine's observer before any run starts, since the engine
    // reports steps only to its observer.
    m_results.setForward(this);
    m_engine.setObserver(&m_results);
    connect(&m_engine, &CommissionEngine::finished, this, &CommissionController::runFinished);
}

CommissionController::~CommissionController() = default;

void CommissionController::setEngineSettings(const CommissionEngine::Settings &settings)
{
    m_engine.setSettings(settings);
}

void CommissionController::setJournal(JournalRecorder *recorder,
                                      std::function<QString(const QString &)> adapterOf)
{
    m_recorder = recorder;
    m_adapterOf = std::move(adapterOf);
}

QString CommissionController::changeCountText(qsizetype changes)
{
    // The count covers change and firmware lines only. For example, 0 gives the Unchanged text, 1
    // gives "1 alteração" and 3 gives "3 alterações".
    if (changes == 0)
        return Outcomes::text(Outcome::Unchanged);
    if (changes == 1)
        return QStringLiteral("1 alteração");
    return QStringLiteral("%1 alterações").arg(changes);
}

CommissionController::Prepared CommissionController::prepare()
{
    Prepared out;
    const TablePlan tablePlan = readTablePlan(m_table);
    // With no plan, an empty Prepared comes back and no row state is touched, so apply() refuses
    // to start.
    if (!tablePlan.plan)
        return out;
    const CommissionPlan &plan = *tablePlan.plan;
    const QList<PlanProblem> &fileWarnings = tablePlan.fileWarnings;

    PreparationInput input;
    // Every listed board goes in, not only the plan's rows, so boards outside the plan still count
    // as taken addresses.
    for (const CommissionRow &row : m_table.rows())
        input.found << row.board;
    input.localAddresses = m_local;
    const CommissionPreparation prepared = prepareCommission(plan, input);
    // Keyed by MAC text over the plan rows only. A job or refusal whose MAC is not among them is
    // skipped.
    QHash<QString, int> rowOfMac;
    for (const int row : tablePlan.rows)
        rowOfMac.insert(m_table.row(row).board.key, row);
    markRowErrors(m_table, tablePlan, prepared.errors);
    for (const CommissionPreparation::Refusal &refusal : prepared.refused) {
        const QString text = refusal.outcome.text();
        if (const int row = rowOfMac.value(refusal.job.reported.macText(), -1); row >= 0)
            m_table.setState(row, text, true, {text});
    }

    for (qsizetype j = 0; j < prepared.jobs.size(); ++j) {
        const CommissionJob &job = prepared.jobs[j];
        const QString mac = job.reported.macText();
        const int row = rowOfMac.value(mac, -1);
        if (row < 0)
            continue;
        QStringList details;
        for (const FieldChange &change : prepared.changes[j])
            details << change.text();
        const bool firmware = job.firmwareDue();
        if (firmware)
            details << firmwareLine(job);
        // Taken before the warnings are appended, so warnings never raise the shown change count.
        const qsizetype changes = details.size();
        QStringList warnings;
        QString clash;
        for (const PlanWarning &warning : prepared.warnings) {
            if (!warning.macs.contains(mac))
                continue;
            warnings << warning.text;
            // Only the first clash's detail is kept. It becomes the row's state, and the job is
            // left out of the run.
            if (warning.clash && clash.isEmpty())
                clash = warning.detail;
        }
        const CommissionRow &r = m_table.row(row);
        // A file warning belongs to this row when its path equals the row's template or firmware
        // path; empty paths never match.
        for (const PlanProblem &warning : std::as_const(fileWarnings)) {
            if ((!r.templatePath.isEmpty() && warning.path == r.templatePath) ||
                (!r.firmwarePath.isEmpty() && warning.path == r.firmwarePath))
                warnings << warning.text;
        }
        details << warnings;
        if (!clash.isEmpty()) {
            m_table.setState(row, clash, true, details);
            continue;
        }
        // The row is flagged as a warning row whenever any plan or file warning applied to it.
        m_table.setState(row, changeCountText(changes), !warnings.isEmpty(), details);
        out.preparation.jobs << job;
        out.preparation.changes << prepared.changes[j];
        out.tableRows << row;
    }
    return out;
}

void CommissionController::verify()
{
    // While a run is going on, the rows show its progress, so no fresh preparation overwrites
    // them.
    if (!isRunning())
        prepare();
}

bool CommissionController::apply()
{
    if (isRunning())
        return false;
    Prepared prepared = prepare();
    // With no accepted job, the table stays unlocked and no run or journal starts.
    if (prepared.preparation.jobs.isEmpty())
        return false;
    // Once, before the journal hashes them: every board gets these bytes.
    readFirmwareFiles(prepared.preparation.jobs);
    m_jobRows = prepared.tableRows;
    m_summary.clear();
    m_results.reset(prepared.preparation.jobs, prepared.preparation.changes);
    m_table.setLocked(true);
    // Every intent in one transaction before the first request; the journal hears the
    // results before the rows do.
    m_results.setForward(this);
    // With a journal, results reach the journal first and the journal forwards them to this
    // controller. Without one, they come straight here.
    if (m_recorder) {
        m_journal = std::make_unique<CommissionJournal>(*m_recorder);
        m_journal->begin(prepared.preparation.jobs, m_adapterOf);
        m_journal->setForward(this);
        m_results.setForward(m_journal.get());
    }
    m_engine.start(prepared.preparation.jobs);
    Q_EMIT runStarted();
    return true;
}

void CommissionController::stop()
{
    if (isRunning())
        m_engine.stop();
}

bool CommissionController::isRunning() const
{
    return m_engine.isRunning();
}

QList<CommissionReportRow> CommissionController::reportRows() const
{
    QList<CommissionReportRow> rows;
    for (const CommissionRow &row : m_table.rows()) {
        if (row.reportRow)
            rows << *row.reportRow;
    }
    return rows;
}

QString CommissionController::reportTotals() const
{
    qsizetype boards = 0, done = 0, unchanged = 0;
    for (const CommissionRow &row : m_table.rows()) {
        if (!row.reportRow || !row.outcome)
            continue;
        ++boards;
        // Failures are whatever is neither Done nor Unchanged. For example, 5 boards with 3 done
        // and 1 unchanged give 1 failure. Rows without both a report row and an outcome are not
        // counted.
        done += row.outcome->result() == CommissionOutcome::Result::Done ? 1 : 0;
        unchanged += row.outcome->result() == CommissionOutcome::Result::Unchanged ? 1 : 0;
    }
    return QStringLiteral("Vorlanes: %1; concluídos: %2, sem alterações: %3, com falha: %4")
        .arg(boards)
        .arg(done)
        .arg(unchanged)
        .arg(boards - done - unchanged);
}

void CommissionController::runFinished()
{
    m_table.setLocked(false);
    const QList<CommissionBoardResult> &boards = m_results.boards();
    for (qsizetype j = 0; j < m_jobRows.size(); ++j) {
        const int row = m_jobRows[j];
        // A job with no outcome leaves its row exactly as the run left it.
        const std::optional<CommissionOutcome> outcome = m_engine.outcome(int(j));
        if (!outcome)
            continue;
        ListedBoard board = m_table.row(row).board;
        // The row keeps the record the board reported last, so the next preparation starts from
        // the board's current state.
        board.record = m_engine.lastReported(int(j));
        m_table.setBoard(row, board);
        // A board that holds its target has nothing left to do; the others are run again.
        m_table.setChecked(row, !outcome->succeeded());
        // Only MACs whose write was already confirmed in stepFinished are updated, and then to the
        // record the board reported last.
        if (m_confirmed.contains(board.key) && outcome->succeeded())
            m_confirmed.insert(board.key, board.record);
        m_table.setOutcome(row, *outcome,
                           j < boards.size() ? std::optional(boards[j].reportRow()) : std::nullopt);
        // Where the row's changes are kept: "Histórico..." lists them, and a restore takes
        // the entry's id.
        if (m_journal)
            m_table.appendDetails(row, journalLines(m_journal->entries(int(j))));
    }
    m_summary = m_results.summary();
    Q_EMIT finished();
}

void CommissionController::stepStarted(int job, CommissionStep step)
{
    // A job index outside this run's rows gives -1 and is ignored.
    const int row = m_jobRows.value(job, -1);
    if (row >= 0)
        m_table.setState(row, commissionStepText(step), m_table.row(row).warning,
                         m_table.row(row).details);
}

void CommissionController::stepProgress(int job, qint64 done, qint64 total)
{
    const int row = m_jobRows.value(job, -1);
    if (row >= 0)
        m_table.setProgress(row, std::pair(done, total));
}

void CommissionController::stepFinished(int job, CommissionStep step,
                                        const CommissionOutcome &outcome)
{
    // Only a Write step that ended Done records the sent target, keyed by the MAC the board
    // reported before the write.
    if (step != CommissionStep::Write || outcome.result() != CommissionOutcome::Result::Done)
        return;
    const CommissionJob &sent = m_engine.jobs().at(job);
    if (sent.target)
        m_confirmed.insert(sent.reported.macText(), *sent.target);
}

void CommissionController::boardFinished(int job, const CommissionOutcome &outcome)
{
    const int row = m_jobRows.value(job, -1);
    if (row < 0)
        return;
    const CommissionRow &r = m_table.row(row);
    m_table.setState(row, outcome.text(), r.warning, r.details);
}

} // namespace vorlane
