#include "TableAudit.h"

#include "TablePlan.h"
#include "journal/JournalAccess.h"

#include <QHash>
#include <QSet>

namespace vorlane {

TableAudit::TableAudit(CommissionTable &table, ConfigLink &link, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_search(link)
{
    connect(&m_search, &LinkSearch::finished, this, &TableAudit::searched);
}

TableAudit::~TableAudit() = default;

bool TableAudit::start()
{
    return !isRunning() && m_search.start(m_waitMs);
}

QString TableAudit::summary() const
{
    QString text = m_audit.summary();
    if (!m_outside.isEmpty())
        text += QStringLiteral("; fora da tabela: %1").arg(m_outside.join(QStringLiteral(", ")));
    return text;
}

void TableAudit::searched()
{
    const TablePlan plan = readTablePlan(m_table);
    AuditInput input;
    input.plan = plan.plan ? &*plan.plan : nullptr;
    input.found = m_search.boards();
    // A journal that cannot be read leaves the boards outside the plan unknown.
    if (m_journal && m_journal->enabled) {
        JournalAccess access = JournalAccess::open(*m_journal);
        if (access.journal)
            input.journal = access.entries({}).value_or(QList<JournalEntry>());
    }
    m_audit = auditPlant(input);
    markRowErrors(m_table, plan, m_audit.errors);

    QHash<QString, int> rowOfMac;
    for (int row = 0; row < m_table.rowCount(); ++row)
        rowOfMac.insert(m_table.row(row).board.key, row);
    // A checked row that the plan refused keeps its problem as its state, out of the audit:
    // reading the plan cleared the checked rows' states and gave the refused ones theirs.
    QSet<int> refused;
    for (const int row : m_table.checkedRows()) {
        if (!m_table.row(row).state.isEmpty())
            refused.insert(row);
    }
    m_audit.boards.removeIf(
        [&](const AuditBoard &board) { return refused.contains(rowOfMac.value(board.mac, -1)); });
    QHash<QString, const ListedBoard *> found;
    for (const ListedBoard &board : std::as_const(input.found))
        found.insert(board.key, &board);
    QSet<int> told = refused;
    m_outside.clear();
    for (const AuditBoard &board : std::as_const(m_audit.boards)) {
        const QString verdict = auditVerdictText(board.verdict);
        const int row = rowOfMac.value(board.mac, -1);
        if (row < 0) {
            m_outside << QStringLiteral("%1 %2").arg(board.mac, verdict);
            continue;
        }
        told.insert(row);
        // The row shows the board as it answers now.
        if (const ListedBoard *now = found.value(board.mac))
            m_table.setBoard(row, *now);
        m_table.setState(row, verdict, board.verdict != AuditVerdict::Conforming, board.details());
    }
    for (int row = 0; row < m_table.rowCount(); ++row) {
        if (!told.contains(row))
            m_table.setState(row, {}, false, {QStringLiteral("Não respondeu à procura")});
    }
    Q_EMIT finished();
}

} // namespace vorlane
