/*
 * Keeps one CommissionBoardResult per board of a run and fills it from the engine's observer
 * calls. reset builds one result per job from its search record and pairs it with that job's
 * planned changes by index. addMissing and addRefused then append boards that never run, so the
 * job indexes stay equal to board indexes. stepStarted, stepFinished and boardFinished index
 * m_boards by job number: they record each step, the engine's last reported record and the
 * outcome, then pass the call on to the forward observer. status, summary and reportRows read the
 * collected boards.
 */
#include "CommissionResults.h"

#include "CommissionEngine.h"

#include <QJsonArray>
#include <algorithm>

namespace vorlane {
namespace {

// A board's result before its run: as the search found it.
CommissionBoardResult resultOf(const CommissionJob &job)
{
    // before and last both start as the searched record, so a board that never reaches a step
    // still shows its address and version.
    CommissionBoardResult board;
    board.mac = job.reported.macText();
    board.tag = job.tag;
    board.location = job.location;
    board.before = job.reported;
    board.last = job.reported;
    return board;
}

} // namespace

QString CommissionBoardResult::detail() const
{
    // A board that did not answer has no steps or changes to tell, so even its NotFound outcome
    // gets an empty detail.
    if (!answered)
        return {};
    QStringList parts;
    // Only a failed outcome names a step: the last listed step is the one the board stopped in,
    // e.g. a failure while verifying gives "Etapa: Verificando".
    if (outcome && !outcome->succeeded() && !steps.isEmpty())
        parts << QStringLiteral("Etapa: %1").arg(commissionStepText(steps.constLast().step));
    // Fields count as written only once some Write step finished with success; a planned change
    // that was never sent stays out.
    const bool written = std::any_of(steps.cbegin(), steps.cend(), [](const Step &s) {
        return s.step == CommissionStep::Write && s.outcome && s.outcome->succeeded();
    });
    if (written && !changes.isEmpty()) {
        QStringList fields;
        for (const FieldChange &change : changes)
            fields << change.field;
        parts << QStringLiteral("Gravados: %1").arg(fields.join(QStringLiteral(", ")));
    }
    // The version pair compares the search's record with the latest one the engine reported, so it
    // shows the change a successful firmware step made.
    const bool upgraded = std::any_of(steps.cbegin(), steps.cend(), [](const Step &s) {
        return s.step == CommissionStep::Firmware && s.outcome && s.outcome->succeeded();
    });
    if (upgraded)
        parts << QStringLiteral("Firmware: %1 → %2").arg(before.versionText(), last.versionText());
    return parts.join(QStringLiteral("; "));
}

QJsonObject CommissionBoardResult::toJson() const
{
    QJsonArray changeList;
    for (const FieldChange &change : changes)
        changeList.append(change.toJson());
    QJsonArray stepList;
    for (const Step &s : steps)
        stepList.append(QJsonObject{
            {QStringLiteral("step"), commissionStepName(s.step)},
            {QStringLiteral("status"), s.outcome ? QJsonValue(s.outcome->status()) : QJsonValue()},
            {QStringLiteral("result"), s.outcome ? QJsonValue(s.outcome->text()) : QJsonValue()},
        });
    // For a board that did not answer, the address and version keys become JSON null rather than
    // the empty record's text.
    const auto text = [this](const QString &value) {
        return answered ? QJsonValue(value) : QJsonValue();
    };
    return QJsonObject{
        {QStringLiteral("MAC"), mac},
        {QStringLiteral("Tag"), tag},
        {QStringLiteral("Local"), location},
        {QStringLiteral("IP"), text(last.addressText(BoardConfig::Field::IP))},
        {QStringLiteral("status"), outcome ? QJsonValue(outcome->status()) : QJsonValue()},
        {QStringLiteral("result"), outcome ? QJsonValue(outcome->text()) : QJsonValue()},
        {QStringLiteral("detail"), detail()},
        {QStringLiteral("versionBefore"), text(before.versionText())},
        {QStringLiteral("versionAfter"), text(last.versionText())},
        {QStringLiteral("changes"), changeList},
        {QStringLiteral("steps"), stepList},
    };
}

CommissionReportRow CommissionBoardResult::reportRow() const
{
    CommissionReportRow row;
    row.tag = tag;
    row.location = location;
    row.mac = mac;
    // Without an answer the address, mask, gateway and version cells stay empty.
    if (answered) {
        row.ip = last.addressText(BoardConfig::Field::IP);
        row.subnet = last.addressText(BoardConfig::Field::Subnet);
        row.gateway = last.addressText(BoardConfig::Field::GW);
        row.version = last.versionText();
    }
    // The result cell is empty while the board has no outcome.
    row.result = outcome ? outcome->text() : QString();
    row.detail = detail();
    row.time = finishedAt;
    return row;
}

CommissionResults::CommissionResults(const CommissionEngine &engine)
    : m_engine(engine)
{}

// Board i must match job i, because the observer calls index m_boards by the engine's job number;
// a job beyond the end of changes gets an empty change list.
void CommissionResults::reset(const QList<CommissionJob> &jobs,
                              const QList<QList<FieldChange>> &changes)
{
    m_boards.clear();
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        CommissionBoardResult board = resultOf(jobs[i]);
        board.changes = changes.value(i);
        m_boards << board;
    }
}

void CommissionResults::addMissing(const QString &mac, const QString &tag, const QString &location)
{
    CommissionBoardResult board;
    board.mac = mac;
    board.tag = tag;
    board.location = location;
    // before and last stay default-constructed, which is why detail() and toJson() test answered.
    board.answered = false;
    board.outcome = CommissionOutcome::notFound();
    // No engine call will finish this board, so its time is taken now.
    board.finishedAt = QDateTime::currentDateTimeUtc();
    m_boards << board;
}

void CommissionResults::addRefused(const CommissionJob &job, const CommissionOutcome &outcome)
{
    // The board keeps answered and its searched record but has no steps, so its detail has nothing
    // to list.
    CommissionBoardResult board = resultOf(job);
    board.outcome = outcome;
    board.finishedAt = QDateTime::currentDateTimeUtc();
    m_boards << board;
}

void CommissionResults::setForward(CommissionObserver *observer)
{
    m_forward = observer;
}

int CommissionResults::status() const
{
    // Boards without an outcome count as 0, and an empty result list also gives 0.
    int status = 0;
    for (const CommissionBoardResult &board : m_boards)
        status = std::max(status, board.outcome ? board.outcome->status() : 0);
    return status;
}

QString CommissionResults::summary() const
{
    qsizetype done = 0, unchanged = 0, failed = 0, missing = 0, stopped = 0;
    for (const CommissionBoardResult &board : m_boards) {
        // A board with no outcome yet falls into none of the totals.
        if (!board.outcome)
            continue;
        switch (board.outcome->result()) {
        case CommissionOutcome::Result::Done:
            ++done;
            break;
        case CommissionOutcome::Result::Unchanged:
            ++unchanged;
            break;
        case CommissionOutcome::Result::NotFound:
            ++missing;
            break;
        case CommissionOutcome::Result::Stopped:
            ++stopped;
            break;
        // Every other result counts as a failure.
        default:
            ++failed;
        }
    }
    const QString line =
        QStringLiteral("Concluídos: %1, sem alterações: %2, com falha: %3, não encontrados: %4")
            .arg(done)
            .arg(unchanged)
            .arg(failed)
            .arg(missing);
    return stopped > 0 ? line + QStringLiteral(", parados: %1").arg(stopped) : line;
}

QList<CommissionReportRow> CommissionResults::reportRows() const
{
    QList<CommissionReportRow> rows;
    for (const CommissionBoardResult &board : m_boards)
        rows << board.reportRow();
    return rows;
}

void CommissionResults::stepStarted(int job, CommissionStep step)
{
    // The step starts with no outcome. stepFinished fills it in later only if it is still the last
    // step.
    m_boards[job].steps << CommissionBoardResult::Step{step, std::nullopt};
    if (m_forward)
        m_forward->stepStarted(job, step);
}

void CommissionResults::stepProgress(int job, qint64 done, qint64 total)
{
    // Progress is not stored; it only reaches the front end.
    if (m_forward)
        m_forward->stepProgress(job, done, total);
}

void CommissionResults::stepFinished(int job, CommissionStep step, const CommissionOutcome &outcome)
{
    auto &steps = m_boards[job].steps;
    // A finish that does not match the last started step leaves the step list as it is.
    if (!steps.isEmpty() && steps.constLast().step == step)
        steps.last().outcome = outcome;
    // last is refreshed after every step, so the report's address and detail's version follow the
    // board as it changes during the run.
    m_boards[job].last = m_engine.lastReported(job);
    if (m_forward)
        m_forward->stepFinished(job, step, outcome);
}

void CommissionResults::boardFinished(int job, const CommissionOutcome &outcome)
{
    CommissionBoardResult &board = m_boards[job];
    board.outcome = outcome;
    // The final record comes from the engine, as it does after each step.
    board.last = m_engine.lastReported(job);
    board.finishedAt = QDateTime::currentDateTimeUtc();
    if (m_forward)
        m_forward->boardFinished(job, outcome);
}

} // namespace vorlane
