#pragma once

#include "CommissionFileDialogs.h"
#include "commission/CommissionSession.h"
#include "commission/CommissionTable.h"

#include <QDialog>
#include <memory>

namespace Ui {
class CommissionDialog;
}

namespace vorlane {

class ConfigLink;
class Prompts;

// "Comissionamento": the boards of the last search as a table, a plan filled in place or
// imported, its dry run and its run through the engine, and the report. A thin front end
// of CommissionTable and CommissionSession.
class CommissionDialog : public QDialog
{
    Q_OBJECT

public:
    // link: the main window's bound link; prompts: the main window's information box.
    CommissionDialog(ConfigLink &link, const QList<ListedBoard> &boards, Prompts &prompts,
                     QWidget *parent = nullptr);
    ~CommissionDialog() override;

    void setFileDialogs(CommissionFileDialogs dialogs) { m_dialogs = std::move(dialogs); }
    void setLocalAddresses(const QList<QHostAddress> &addresses);

    CommissionTable &table() { return m_table; }
    CommissionSession &session() { return *m_session; }

    // Escape and "Fechar": refused while a step runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool refuseWhileRunning();
    void updateButtons();
    void showDetails();
    void chooseFile(CommissionTable::Column column, int row);
    void numberAddresses();
    void importPlan();
    void exportPlan();
    void saveReport();
    void apply();
    void runFinished();

    std::unique_ptr<Ui::CommissionDialog> ui;
    CommissionTable m_table;
    std::unique_ptr<CommissionSession> m_session;
    Prompts &m_prompts;
    CommissionFileDialogs m_dialogs = CommissionFileDialogs::standard();
    QList<QHostAddress> m_local;
    // The columns' widths for every column in view, before a small screen shares them.
    QList<int> m_columnWidths;
    bool m_placed = false;
};

} // namespace vorlane
