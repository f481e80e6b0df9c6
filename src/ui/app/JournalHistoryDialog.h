#pragma once

#include "journal/JournalEntry.h"

#include <QDialog>
#include <QList>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vorlane {

// "Histórico...": one board's journal entries, newest first, in a table (Hora, Operação,
// Usuário, Resultado), with the chosen entry's changes below. "Restaurar esta
// configuração" closes it with that entry chosen; only an entry that holds the board's record
// from before, and is no upload, can be chosen.
class JournalHistoryDialog : public QDialog
{
public:
    JournalHistoryDialog(const QString &mac, QList<JournalEntry> entries,
                         QWidget *parent = nullptr);

    // The entry whose record from before the user wants back, once accepted.
    std::optional<JournalEntry> chosen() const { return m_chosen; }

    QTableWidget *table() const { return m_table; }
    QPlainTextEdit *changes() const { return m_changes; }
    QPushButton *restoreButton() const { return m_restore; }

private:
    void showEntry(int row);

    QList<JournalEntry> m_entries;
    QTableWidget *m_table;
    QPlainTextEdit *m_changes;
    QPushButton *m_restore;
    std::optional<JournalEntry> m_chosen;
};

} // namespace vorlane
