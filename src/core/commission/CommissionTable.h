#pragma once

#include "CommissionOutcome.h"
#include "CommissionPlan.h"
#include "CommissionReport.h"
#include "PlanReader.h"
#include "discovery/BoardListReport.h"

#include <QAbstractTableModel>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace vorlane {

// One board of the commissioning window: the board as the last search (or the last run)
// found it, what the user planned for it, and what the last dry run or run said of it.
struct CommissionRow
{
    bool checked = true;
    ListedBoard board;
    QString tag;
    QString location;
    QString newIp; // empty: the board keeps its address
    QString subnet;
    QString gateway;
    QString templatePath;
    QString firmwarePath;
    // The cells of an imported plan's columns that the table does not show, one per
    // CommissionTable::extraColumns().
    QStringList extraCells;

    QString state; // the row's step, its dry-run text or its result
    bool warning = false;
    // The pane's lines for the row: each change, then each warning; after a run its result
    // and what went on beside it.
    QStringList details;
    // Bytes of the firmware stream sent, of total, while it runs.
    std::optional<std::pair<qint64, qint64>> progress;
    std::optional<CommissionOutcome> outcome;
    // The row's line of the report, once a run has ended for it.
    std::optional<CommissionReportRow> reportRow;
};

// A plan as the window exports it to a file.
struct PlanExport
{
    QByteArray csv;
    // The files written with their full path, as a plan read from its folder refuses them:
    // "Modelo /path (MAC, MAC): problem", one per file and column.
    QStringList refusedFiles;

    // For the user after saving, empty when the plan can be imported again as it is.
    QString message() const;
};

// The boards of the commissioning window as a table, without widgets: one row per board in
// the board list's order, the cells the user edits in place, and the plan made of them.
class CommissionTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Check,
        Mac,
        Tag,
        Local,
        CurrentIp,
        NewIp,
        Subnet,
        Gateway,
        Template,
        Firmware,
        State,
        ColumnCount
    };
    enum Role
    {
        // Whether the row shows the warning image (bool).
        WarningRole = Qt::UserRole + 1,
        // The firmware stream's percentage while it runs (int), else invalid.
        ProgressRole,
        // The full path of a file cell.
        PathRole,
    };

    explicit CommissionTable(QObject *parent = nullptr);

    // Every board checked, Máscara and Gateway as the boards report them.
    void setBoards(const QList<ListedBoard> &boards);
    const QList<CommissionRow> &rows() const { return m_rows; }
    const CommissionRow &row(int index) const { return m_rows.at(index); }
    QList<int> checkedRows() const;
    // Columns of an imported plan that the table does not show, in the plan's order.
    const QStringList &extraColumns() const { return m_extraColumns; }

    // While a run goes on the cells and check boxes take no edits.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

    void setChecked(int row, bool checked);
    // Sets the file of every checked row.
    void setFileOfChecked(Column column, const QString &path);
    void setFile(int row, Column column, const QString &path);
    // The board as it reports itself now (after a run).
    void setBoard(int row, const ListedBoard &board);
    void setState(int row, const QString &state, bool warning, const QStringList &details);
    void setProgress(int row, std::optional<std::pair<qint64, qint64>> progress);
    void setOutcome(int row, const CommissionOutcome &outcome,
                    std::optional<CommissionReportRow> reportRow);
    void clearStates(const QList<int> &rows);
    // More lines for the row's pane.
    void appendDetails(int row, const QStringList &lines);

    // Fills "IP novo" of the checked rows in table order by the --ip-from rule: the
    // addresses of this computer and those the unchecked rows will have are skipped. Empty
    // when it went well, else why nothing changed.
    QString numberAddresses(const QHostAddress &first, const QList<QHostAddress> &localAddresses);

    // The plan as CSV: MAC, Tag, Local, IP, Subnet, GW, Template, Firmware and the imported
    // columns the table does not show, one row for each given table row (every row when
    // empty). Paths are absolute. lines: where each row starts in the text.
    QByteArray planCsv(const QList<int> &rows) const;
    // The same rows as a plan's records, the header first, each row on a line of its own
    // from line 2: what the window reads its plan from.
    QList<CsvRecord> planRecords(const QList<int> &rows) const;
    // Every row's plan to be saved in folder: a file that the plan can read from there is
    // written relative to it, so that importing the plan again takes the same files.
    PlanExport exportPlan(const QString &folder) const;
    // Takes an imported plan's rows into the rows of their boards: the plan's rows are
    // checked, the others not. Returns the MAC texts of plan rows whose board is not listed.
    QStringList importPlan(const CommissionPlan &plan);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static bool isEditable(int column);
    static bool isAddress(int column);
    static bool isFile(int column);

private:
    using FileCell = std::function<QString(int row, Column column, const QString &path)>;
    // The chosen rows' cells (every row when none is chosen), in the plan's columns.
    QList<QStringList> planCells(const QList<int> &rows, const FileCell &file) const;
    void changedRow(int row, int first = Check, int last = State);

    QList<CommissionRow> m_rows;
    QStringList m_extraColumns;
    bool m_locked = false;
};

} // namespace vorlane
