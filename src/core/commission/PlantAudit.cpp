/*
 * Builds a plant audit: a verdict for each board a search found and each board expected.
 * auditPlant takes the expectation from the plan first, prepared as commissioning would prepare
 * it. For found boards the plan does not name, it falls back to the journal's last verified write.
 * Without a plan, it also adds the journal's boards that did not answer. compared fills in the
 * reported record and the field differences, fromJournal builds the expectation from the config
 * file sent, and PlantAudit counts, summarises and reports the verdicts.
 */
#include "PlantAudit.h"

#include "CommissionPreparation.h"

#include <QJsonArray>
#include <QSet>

namespace vorlane {
namespace {

using F = BoardConfig::Field;

// board arrives with its identity and source already set and is returned filled in. It is
// Conforming only with no field differences and no shared-MAC problem, so two boards answering
// with one MAC are Different even when every field matches.
AuditBoard compared(AuditBoard board, const BoardConfig &expected, const ListedBoard &found)
{
    board.reported = found.record;
    board.expected = expected;
    board.expectedIp = expected.addressText(F::IP);
    board.differences = heldChanges(expected, found.record);
    // Each board that answers with the MAC would take what is meant for one of them.
    if (found.macBoards > 1)
        board.problem = CommissionOutcome::sharedMac(found.key, found.macBoards).text();
    board.verdict = board.differences.isEmpty() && board.problem.isEmpty()
                        ? AuditVerdict::Conforming
                        : AuditVerdict::Different;
    return board;
}

// The journal's expectation of a board: what it was sent, with what the journal does not keep
// (its passwords) and what the board keeps for itself (MAC, version) as it reports them.
std::optional<BoardConfig> journalExpectation(const JournalEntry &entry,
                                              const std::optional<BoardConfig> &reported)
{
    const std::optional<ConfigFileContents> file = entry.fileSent();
    if (!file)
        return std::nullopt;
    // With a reported record, the sent file is applied over it as a template, so what the journal
    // lacks comes from the board. Without one, the file's own record stands.
    return reported ? ConfigFile::applyTemplate(*file, *reported, true) : file->record;
}

AuditBoard fromJournal(const JournalEntry &entry, const ListedBoard *found)
{
    AuditBoard board;
    board.mac = entry.boardMac;
    board.tag = entry.tag;
    board.location = entry.location;
    board.source = AuditSource::Journal;
    board.entry = entry.id;
    // Callers pass only entries chosen by lastVerifiedWrites, which requires fileSent(), so
    // expected is present and is dereferenced below without a check.
    const auto expected =
        journalExpectation(entry, found ? std::optional(found->record) : std::nullopt);
    if (found)
        return compared(board, *expected, *found);
    board.expected = expected;
    board.expectedIp = expected->addressText(F::IP);
    board.verdict = AuditVerdict::Absent;
    return board;
}

} // namespace

// Unknown breaks out of the switch to the final return, which any value not listed also reaches.
QString auditVerdictText(AuditVerdict verdict)
{
    switch (verdict) {
    case AuditVerdict::Conforming:
        return QStringLiteral("Conforme");
    case AuditVerdict::Different:
        return QStringLiteral("Diferente");
    case AuditVerdict::Absent:
        return QStringLiteral("Ausente");
    case AuditVerdict::Unknown:
        break;
    }
    return QStringLiteral("Desconhecido");
}

QStringList AuditBoard::details() const
{
    QStringList lines;
    for (const FieldChange &difference : differences)
        lines << difference.text();
    if (!problem.isEmpty())
        lines << problem;
    if (source == AuditSource::Plan)
        lines << QStringLiteral("Esperado: linha %1 do plano").arg(planLine);
    else if (source == AuditSource::Journal)
        lines << QStringLiteral("Esperado: última gravação verificada do diário (%1)")
                     .arg(entry->toString(QUuid::WithoutBraces));
    else
        lines << QStringLiteral("Nem o plano nem o diário dizem o que este Vorlane deve ter");
    return lines;
}

QString AuditBoard::ip() const
{
    // The reported address wins even when it differs from expectedIp; only a board that did not
    // answer shows the expected one.
    return reported ? reported->addressText(F::IP) : expectedIp;
}

QJsonObject AuditBoard::toJson() const
{
    QJsonArray array;
    // For a secret field, expected is written as null and reported as "(alterada)", so the
    // secret's values do not reach the JSON.
    for (const FieldChange &difference : differences)
        array.append(
            QJsonObject{{QStringLiteral("field"), difference.field},
                        {QStringLiteral("expected"),
                         difference.secret ? QJsonValue() : QJsonValue(difference.before)},
                        {QStringLiteral("reported"),
                         difference.secret ? QStringLiteral("(alterada)") : difference.after}});
    const auto sourceName = [this]() -> QJsonValue {
        if (source == AuditSource::Plan)
            return QStringLiteral("plan");
        if (source == AuditSource::Journal)
            return QStringLiteral("journal");
        return QJsonValue::Null;
    };
    return {
        {QStringLiteral("MAC"), mac},
        {QStringLiteral("Tag"), tag},
        {QStringLiteral("Local"), location},
        {QStringLiteral("IP"), ip().isEmpty() ? QJsonValue() : QJsonValue(ip())},
        {QStringLiteral("Version"), reported ? QJsonValue(reported->versionText()) : QJsonValue()},
        {QStringLiteral("verdict"), auditVerdictText(verdict)},
        {QStringLiteral("source"), sourceName()},
        {QStringLiteral("entry"),
         entry ? QJsonValue(entry->toString(QUuid::WithoutBraces)) : QJsonValue()},
        {QStringLiteral("differences"), array},
        {QStringLiteral("problem"), problem.isEmpty() ? QJsonValue() : QJsonValue(problem)}};
}

bool PlantAudit::conforming() const
{
    // An empty audit counts as conforming, since 0 Conforming equals 0 boards.
    return count(AuditVerdict::Conforming) == boards.size();
}

qsizetype PlantAudit::count(AuditVerdict verdict) const
{
    return std::count_if(boards.begin(), boards.end(),
                         [verdict](const AuditBoard &board) { return board.verdict == verdict; });
}

QString PlantAudit::summary() const
{
    return QStringLiteral("Conformes: %1, diferentes: %2, ausentes: %3, desconhecidos: %4")
        .arg(count(AuditVerdict::Conforming))
        .arg(count(AuditVerdict::Different))
        .arg(count(AuditVerdict::Absent))
        .arg(count(AuditVerdict::Unknown));
}

QList<CommissionReportRow> PlantAudit::reportRows(const QDateTime &time) const
{
    QList<CommissionReportRow> rows;
    for (const AuditBoard &board : boards) {
        // Subnet and gateway come from the reported record, or else the expected one. An absent
        // plan row has neither, so both stay blank.
        const std::optional<BoardConfig> &record = board.reported ? board.reported : board.expected;
        CommissionReportRow row;
        row.tag = board.tag;
        row.location = board.location;
        row.mac = board.mac;
        row.ip = board.ip();
        if (record) {
            row.subnet = record->addressText(F::Subnet);
            row.gateway = record->addressText(F::GW);
        }
        if (board.reported)
            row.version = board.reported->versionText();
        row.result = auditVerdictText(board.verdict);
        QStringList detail;
        for (const FieldChange &difference : board.differences)
            detail << difference.text();
        if (!board.problem.isEmpty())
            detail << board.problem;
        row.detail = detail.join(QStringLiteral("; "));
        row.time = time;
        rows << row;
    }
    return rows;
}

QHash<QString, JournalEntry> lastVerifiedWrites(const QList<JournalEntry> &entries)
{
    QHash<QString, JournalEntry> last;
    // The journal comes newest first, so the first qualifying entry for a MAC is its latest, and
    // the contains check keeps it. For example, a verified write followed by a later verified
    // restore yields the restore.
    for (const JournalEntry &entry : entries) {
        const bool write =
            entry.operation == JournalEntry::Write || entry.operation == JournalEntry::Restore;
        if (write && entry.finished && entry.verified && !last.contains(entry.boardMac) &&
            entry.fileSent())
            last.insert(entry.boardMac, entry);
    }
    return last;
}

PlantAudit auditPlant(const AuditInput &input)
{
    PlantAudit audit;
    const QHash<QString, JournalEntry> written = lastVerifiedWrites(input.journal);
    QSet<QString> planned;
    if (input.plan) {
        const CommissionPlan &plan = *input.plan;
        PreparationInput preparationInput;
        preparationInput.found = input.found;
        // Only the found boards are given, and they resolve each row's MAC from its current IP.
        // The preparation's rowMacs, jobs and refused rows drive the loop below.
        const CommissionPreparation prepared = prepareCommission(plan, preparationInput);
        audit.errors = prepared.errors;
        QHash<QString, const ListedBoard *> foundByMac;
        for (const ListedBoard &board : input.found)
            foundByMac.insert(board.key, &board);
        QHash<int, const CommissionJob *> jobOfRow;
        // prepared.rows[j] is the plan row index that job j belongs to, which lets each row find
        // its job by index.
        for (qsizetype j = 0; j < prepared.jobs.size(); ++j)
            jobOfRow.insert(prepared.rows[j], &prepared.jobs[j]);
        QSet<int> refused;
        for (const CommissionPreparation::Refusal &refusal : prepared.refused)
            refused.insert(refusal.row);
        for (qsizetype r = 0; r < plan.rows.size(); ++r) {
            const PlanRow &row = plan.rows[r];
            // A row whose IP atual names no one board has its error and no verdict.
            const QString &mac = prepared.rowMacs[r];
            if (mac.isEmpty())
                continue;
            planned.insert(mac);
            AuditBoard board;
            board.mac = mac;
            board.tag = row.tag;
            board.location = row.location;
            board.source = AuditSource::Plan;
            board.planLine = row.line;
            // When several found boards share a key, the later one is the one kept in the hash.
            const ListedBoard *found = foundByMac.value(mac);
            if (!found) {
                board.expectedIp = row.ipCell();
                board.verdict = AuditVerdict::Absent;
                audit.boards << board;
            } else if (const CommissionJob *job = jobOfRow.value(int(r))) {
                audit.boards << compared(board, *job->target, *found);
            } else if (refused.contains(int(r))) {
                // No target is prepared for a shared MAC: the board is compared with itself,
                // and the MAC alone makes it different.
                audit.boards << compared(board, found->record, *found);
            }
        }
    }
    // Without a plan, planned is empty, so every found board passes here. Such a board is judged
    // against its last verified journal write, or is Unknown when the journal has none.
    for (const ListedBoard &found : input.found) {
        if (planned.contains(found.key))
            continue;
        if (const auto it = written.constFind(found.key); it != written.constEnd()) {
            audit.boards << fromJournal(*it, &found);
        } else {
            AuditBoard board;
            board.mac = found.key;
            board.reported = found.record;
            board.verdict = AuditVerdict::Unknown;
            audit.boards << board;
        }
    }
    // Journal boards that did not answer are Absent. told skips a MAC's later entries, and the
    // order follows the journal, newest first.
    if (!input.plan) {
        QSet<QString> answered;
        for (const ListedBoard &found : input.found)
            answered.insert(found.key);
        QSet<QString> told;
        for (const JournalEntry &entry : input.journal) {
            const auto it = written.constFind(entry.boardMac);
            if (it == written.constEnd() || answered.contains(entry.boardMac) ||
                told.contains(entry.boardMac))
                continue;
            told.insert(entry.boardMac);
            audit.boards << fromJournal(*it, nullptr);
        }
    }
    return audit;
}

} // namespace vorlane
