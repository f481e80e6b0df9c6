/*
 * Drives the commissioning window's table through a dry run and a real run. prepare reads the
 * checked rows as a plan, refuses rows whose cells fail and reads the rest again, then runs
 * prepareCommission and writes each row's state. apply reuses prepare, locks the table and starts
 * the engine. Observer calls go from the engine to CommissionResults, through CommissionJournal
 * when one is set, and then to this session, which maps each job index to its table row through
 * m_jobRows. runFinished unlocks the table, stores each board's last record and outcome on its
 * row, and leaves only the failed rows checked.
 */
#include "CommissionSession.h"

#include "PlanReader.h"
#include "journal/JournalEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace vorlane {
namespace {

// How the rows' messages name the plan the table makes; only the row's own part is shown.
const QString PlanName = QStringLiteral("plano");

// The table's caption of a plan column, for the row's state.
QString columnCaption(const QString &column)
{
    // Maps plan column names to the table's captions. A column not listed, e.g. "Tag", keeps its
    // own name.
    static const QHash<QString, QString> captions{
        {QStringLiteral("IP"), QStringLiteral("IP novo")},
        {QStringLiteral("Subnet"), QStringLiteral("Máscara")},
        {QStringLiteral("GW"), QStringLiteral("Gateway")},
        {QStringLiteral("Template"), QStringLiteral("Modelo")},
    };
    return captions.value(column, column);
}

// "Caption: problem", the problem without its plan and line.
QString rowText(const PlanProblem &problem)
{
    return columnCaption(problem.column) + QStringLiteral(": ") + problem.text;
}

QString firmwareLine(const CommissionJob &job)
{
    // Only the file name is shown, not its folder.
    QString line = QStringLiteral("Firmware: %1").arg(QFileInfo(job.firmwarePath).fileName());
    if (!job.firmwareVersion.isEmpty())
        line += QStringLiteral(" (versão esperada %1)").arg(job.firmwareVersion);
    return line;
}

// "Diário (gravação): <id>", "Diário (firmware): <id>".
QStringList journalLines(const QList<std::pair<QString, QUuid>> &entries)
{
    QStringList lines;
    // Only the Write operation gets a translated word; any other operation appears under its own
    // name.
    for (const auto &[operation, id] : entries)
        lines << QStringLiteral("Diário (%1): %2")
                     .arg(operation == JournalEntry::Write ? QStringLiteral("gravação") : operation,
                          id.toString(QUuid::WithoutBraces));
    return lines;
}

} // namespace

CommissionSession::CommissionSession(CommissionTable &table, ConfigLink &link, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_engine(link)
    , m_results(m_engine)
{
    // The results hear the engine and pass every call on to this session. apply may put a journal
    // between the two.
    m_results.setForward(this);
    m_engine.setObserver(&m_results);
    connect(&m_engine, &CommissionEngine::finished, this, &CommissionSession::runFinished);
}

CommissionSession::~CommissionSession() = default;

void CommissionSession::setEngineSettings(const CommissionEngine::Settings &settings)
{
    m_engine.setSettings(settings);
}

void CommissionSession::setJournal(JournalRecorder *recorder,
                                   std::function<QString(const QString &)> adapterOf)
{
    m_recorder = recorder;
    m_adapterOf = std::move(adapterOf);
}

QString CommissionSession::changeCountText(qsizetype changes)
{
    // Zero changes reads as the Unchanged outcome's text, not as "0 alterações".
    if (changes == 0)
        return Outcomes::text(Outcome::Unchanged);
    if (changes == 1)
        return QStringLiteral("1 alteração");
    return QStringLiteral("%1 alterações").arg(changes);
}

CommissionSession::Prepared CommissionSession::prepare()
{
    Prepared out;
    QList<int> rows = m_table.checkedRows();
    // Every checked row loses its earlier state, details and outcome before any check, so messages
    // from a previous try do not linger.
    m_table.clearStates(rows);
    // The rows whose cells fail the plan's checks are refused; the others are read again.
    std::optional<CommissionPlan> plan;
    QList<PlanProblem> fileWarnings;
    // Each pass either removes at least one refused row or returns, so the loop ends. Example:
    // with 5 rows and a bad IP in row 2, the first pass refuses row 2 and the second reads the
    // other 4.
    while (!rows.isEmpty()) {
        const QList<CsvRecord> records = m_table.planRecords(rows);
        const PlanReading reading =
            parsePlanRecords(records, PlanName, QDir::rootPath(), PlanFiles::AsChosen);
        if (reading.plan) {
            plan = reading.plan;
            fileWarnings = reading.warnings;
            break;
        }
        QSet<int> refused;
        for (const PlanProblem &error : reading.errors) {
            // records[0] is the header that planRecords puts first, so the search starts after it,
            // and subtracting 1 from a record's index gives its position in rows: record 3 is
            // rows[2].
            const auto record =
                std::find_if(records.cbegin() + 1, records.cend(),
                             [&](const CsvRecord &r) { return r.line == error.line; });
            // An error without a column, or on a line that starts no record (such as a line inside
            // a multi-line cell), belongs to no single row.
            if (error.column.isEmpty() || record == records.cend())
                continue;
            const int row = rows[record - records.cbegin() - 1];
            m_table.setState(row, rowText(error), true, {rowText(error)});
            refused.insert(row);
        }
        // No error could be put on a row, so every row takes the first message as its state and
        // all of them as details, and nothing is prepared.
        if (refused.isEmpty()) {
            // A problem of no row: every row says it.
            const QStringList texts = messages(reading.errors);
            for (const int row : std::as_const(rows))
                m_table.setState(row, texts.value(0), true, texts);
            return out;
        }
        // The refused rows are dropped and the remaining rows are read again as a new plan.
        rows.removeIf([&](int row) { return refused.contains(row); });
    }
    // No plan is left when every row was refused.
    if (!plan)
        return out;

    PreparationInput input;
    // found lists every table row's board, checked or not.
    for (const CommissionRow &row : m_table.rows())
        input.found << row.board;
    input.localAddresses = m_local;
    const CommissionPreparation prepared = prepareCommission(*plan, input);
    QHash<QString, int> rowOfMac;
    for (const int row : std::as_const(rows))
        rowOfMac.insert(m_table.row(row).board.key, row);
    for (const PlanProblem &error : prepared.errors) {
        // Errors without a column, or for a MAC outside the prepared rows, leave every state as it
        // is.
        if (const int row = rowOfMac.value(error.mac, -1); row >= 0 && !error.column.isEmpty())
            m_table.setState(row, rowText(error), true, {rowText(error)});
    }
    for (const CommissionPreparation::Refusal &refusal : prepared.refused) {
        const QString text = refusal.outcome.text();
        if (const int row = rowOfMac.value(refusal.job.reported.macText(), -1); row >= 0)
            m_table.setState(row, text, true, {text});
    }

    // prepared.changes[j] belongs to prepared.jobs[j]; a job whose MAC matches no prepared row is
    // skipped.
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
        // The count is taken before the warnings are added, so it covers field changes plus the
        // firmware line. Two field changes and a firmware update give "3 alterações".
        const qsizetype changes = details.size();
        QStringList warnings;
        QString clash;
        // Every warning that names this MAC is listed, but only the first clash's detail becomes
        // the state.
        for (const PlanWarning &warning : prepared.warnings) {
            if (!warning.macs.contains(mac))
                continue;
            warnings << warning.text;
            if (warning.clash && clash.isEmpty())
                clash = warning.detail;
        }
        const CommissionRow &r = m_table.row(row);
        // A file warning from reading the plan attaches only to rows whose template or firmware
        // path is that file.
        for (const PlanProblem &warning : std::as_const(fileWarnings)) {
            if ((!r.templatePath.isEmpty() && warning.path == r.templatePath) ||
                (!r.firmwarePath.isEmpty() && warning.path == r.firmwarePath))
                warnings << warning.text;
        }
        details << warnings;
        // A clash refuses the row: it gets its state and details but no job.
        if (!clash.isEmpty()) {
            m_table.setState(row, clash, true, details);
            continue;
        }
        // The row is marked as a warning when any warning applies. jobs, changes and tableRows
        // grow together and stay parallel.
        m_table.setState(row, changeCountText(changes), !warnings.isEmpty(), details);
        out.preparation.jobs << job;
        out.preparation.changes << prepared.changes[j];
        out.tableRows << row;
    }
    return out;
}

void CommissionSession::verify()
{
    // A dry run is ignored during a run, so it cannot overwrite the run's row states.
    if (!isRunning())
        prepare();
}

bool CommissionSession::apply()
{
    if (isRunning())
        return false;
    Prepared prepared = prepare();
    if (prepared.preparation.jobs.isEmpty())
        return false;
    // Once, before the journal hashes them: every board gets these bytes.
    readFirmwareFiles(prepared.preparation.jobs);
    // Observer calls arrive with job indexes, and this maps each one to its table row.
    m_jobRows = prepared.tableRows;
    m_summary.clear();
    // reset must come before start, because the first observer call indexes the boards that reset
    // builds.
    m_results.reset(prepared.preparation.jobs, prepared.preparation.changes);
    // While locked, the table gives no edit flags and refuses setData.
    m_table.setLocked(true);
    // Every intent in one transaction before the first request; the journal hears the
    // results before the rows do.
    m_results.setForward(this);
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

void CommissionSession::stop()
{
    if (isRunning())
        m_engine.stop();
}

bool CommissionSession::isRunning() const
{
    return m_engine.isRunning();
}

QList<CommissionReportRow> CommissionSession::reportRows() const
{
    QList<CommissionReportRow> rows;
    for (const CommissionRow &row : m_table.rows()) {
        // reportRow is set by setOutcome when a run ends, and clearStates does not remove it, so
        // rows from earlier runs stay in the report.
        if (row.reportRow)
            rows << *row.reportRow;
    }
    return rows;
}

QString CommissionSession::reportTotals() const
{
    qsizetype boards = 0, done = 0, unchanged = 0;
    for (const CommissionRow &row : m_table.rows()) {
        // Only rows with both a report row and an outcome count. Failures are whatever is neither
        // done nor unchanged: 5 boards with 3 done and 1 unchanged give 1 failure.
        if (!row.reportRow || !row.outcome)
            continue;
        ++boards;
        done += row.outcome->result() == CommissionOutcome::Result::Done ? 1 : 0;
        unchanged += row.outcome->result() == CommissionOutcome::Result::Unchanged ? 1 : 0;
    }
    return QStringLiteral("Vorlanes: %1; concluídos: %2, sem alterações: %3, com falha: %4")
        .arg(boards)
        .arg(done)
        .arg(unchanged)
        .arg(boards - done - unchanged);
}

void CommissionSession::runFinished()
{
    // The table is unlocked before the rows are written, so the results can be edited again at
    // once.
    m_table.setLocked(false);
    const QList<CommissionBoardResult> &boards = m_results.boards();
    for (qsizetype j = 0; j < m_jobRows.size(); ++j) {
        const int row = m_jobRows[j];
        const std::optional<CommissionOutcome> outcome = m_engine.outcome(int(j));
        // A job the engine holds no outcome for keeps its row as it stands.
        if (!outcome)
            continue;
        ListedBoard board = m_table.row(row).board;
        // The row's board takes the record the engine last saw, so "IP atual" shows the board
        // after the run.
        board.record = m_engine.lastReported(int(j));
        m_table.setBoard(row, board);
        // A board that holds its target has nothing left to do; the others are run again.
        m_table.setChecked(row, !outcome->succeeded());
        // A MAC already confirmed by a successful Write gets the last reported record only if the
        // whole board succeeded; otherwise the sent target stays.
        if (m_confirmed.contains(board.key) && outcome->succeeded())
            m_confirmed.insert(board.key, board.record);
        // reset made one result per job, so boards[j] normally exists; the bound check keeps the
        // lookup in range.
        m_table.setOutcome(row, *outcome,
                           j < boards.size() ? std::optional(boards[j].reportRow()) : std::nullopt);
        // Where the row's changes are kept: "Histórico..." lists them, and a restore takes
        // the entry's id.
        if (m_journal)
            m_table.appendDetails(row, journalLines(m_journal->entries(int(j))));
    }
    // The summary is computed after all rows are written, just before finished() is emitted.
    m_summary = m_results.summary();
    Q_EMIT finished();
}

void CommissionSession::stepStarted(int job, CommissionStep step)
{
    // Job indexes that do not map to a row are ignored.
    const int row = m_jobRows.value(job, -1);
    // The state shows the step's text but keeps the warning and details from preparation; setState
    // also clears the progress of the previous step.
    if (row >= 0)
        m_table.setState(row, commissionStepText(step), m_table.row(row).warning,
                         m_table.row(row).details);
}

void CommissionSession::stepProgress(int job, qint64 done, qint64 total)
{
    const int row = m_jobRows.value(job, -1);
    if (row >= 0)
        m_table.setProgress(row, std::pair(done, total));
}

void CommissionSession::stepFinished(int job, CommissionStep step, const CommissionOutcome &outcome)
{
    // Only a Write step that ended Done confirms anything. The record kept is the target that was
    // sent, under the MAC the board reported.
    if (step != CommissionStep::Write || outcome.result() != CommissionOutcome::Result::Done)
        return;
    const CommissionJob &sent = m_engine.jobs().at(job);
    if (sent.target)
        m_confirmed.insert(sent.reported.macText(), *sent.target);
}

void CommissionSession::boardFinished(int job, const CommissionOutcome &outcome)
{
    const int row = m_jobRows.value(job, -1);
    if (row < 0)
        return;
    const CommissionRow &r = m_table.row(row);
    // The outcome text replaces the last step's text; runFinished adds it to the details later.
    m_table.setState(row, outcome.text(), r.warning, r.details);
}

} // namespace vorlane
