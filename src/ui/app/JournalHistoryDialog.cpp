/*
 * Shows one board's journal entries in a read-only table where a single row can be selected, and
 * lets the user pick one to restore. The constructor fills one row per entry, in the order given,
 * with four texts from JournalReport. Moving the current cell calls showEntry, which writes that
 * entry's detail lines below the table and enables the restore button only for a non-firmware
 * entry that holds a file from before. The restore click stores the current row's entry in
 * m_chosen and accepts, so the caller reads chosen() after exec returns.
 */
#include "JournalHistoryDialog.h"

#include "journal/JournalReport.h"
#include "status/Outcome.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorlane {

JournalHistoryDialog::JournalHistoryDialog(const QString &mac, QList<JournalEntry> entries,
                                           QWidget *parent)
    : QDialog(parent)
    , m_entries(std::move(entries))
    , m_table(new QTableWidget(this))
    , m_changes(new QPlainTextEdit(this))
    , m_restore(new QPushButton(QStringLiteral("Restaurar esta configuração"), this))
{
    setWindowTitle(QStringLiteral("Histórico de %1").arg(mac));
    setObjectName(QStringLiteral("JournalHistoryDialog"));
    m_table->setObjectName(QStringLiteral("HistoryTable"));
    m_changes->setObjectName(QStringLiteral("HistoryChanges"));
    m_restore->setObjectName(QStringLiteral("HistoryRestore"));

    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Hora"), QStringLiteral("Operação"),
                                        QStringLiteral("Usuário"), QStringLiteral("Resultado")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Table rows and m_entries indexes correspond one to one. showEntry and the restore click both
    // rely on this to find an entry from the table's current row.
    m_table->setRowCount(static_cast<int>(m_entries.size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const JournalEntry &entry = m_entries.at(row);
        const QStringList cells{JournalReport::localTimeText(entry),
                                JournalReport::operationText(entry.operation),
                                JournalReport::userText(entry), JournalReport::resultText(entry)};
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_table->resizeColumnsToContents();
    m_changes->setReadOnly(true);
    // The button starts disabled. Selecting row 0 further down enables it through showEntry when
    // that entry qualifies.
    m_restore->setEnabled(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    buttons->addButton(m_restore, QDialogButtonBox::ActionRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 3);
    layout->addWidget(new QLabel(QStringLiteral("Alterações:"), this));
    layout->addWidget(m_changes, 2);
    layout->addWidget(buttons);
    resize(640, 420);

    // The lambda uses only the new row from currentCellChanged. A row of -1, meaning no current
    // cell, clears the text and disables restore.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) { showEntry(row); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_restore, &QPushButton::clicked, this, [this] {
        const int row = m_table->currentRow();
        if (row < 0 || row >= m_entries.size())
            return;
        m_chosen = m_entries.at(row);
        accept();
    });
    // Setting the first cell current fires currentCellChanged, so the first entry's changes show
    // at once. With no entries, the text box says so instead.
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(0, 0);
    else
        m_changes->setPlainText(QStringLiteral("Nenhuma alteração deste Vorlane no diário."));
}

void JournalHistoryDialog::showEntry(int row)
{
    if (row < 0 || row >= m_entries.size()) {
        m_changes->clear();
        m_restore->setEnabled(false);
        return;
    }
    const JournalEntry &entry = m_entries.at(row);
    QStringList lines = JournalReport::detailLines(entry);
    // An entry with no detail lines still shows one line, the Unchanged outcome text, so the box
    // is never left empty for a real entry.
    if (lines.isEmpty())
        lines << Outcomes::text(Outcome::Unchanged);
    m_changes->setPlainText(lines.join(QLatin1Char('\n')));
    m_restore->setEnabled(entry.operation != JournalEntry::Firmware &&
                          entry.fileBefore().has_value());
}

} // namespace vorlane
