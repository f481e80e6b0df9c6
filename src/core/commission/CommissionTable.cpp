/*
 * Models the commissioning window's table: one CommissionRow per listed board, holding a check,
 * the plan cells the user edits, and the state, progress and details the session writes. Rows
 * convert both ways with plans: planCells lays out the shown columns plus any extra columns kept
 * from an imported plan and feeds planCsv, planRecords and exportPlan, while importPlan fills rows
 * by MAC. While the table is locked, views get no check or edit flags and setData refuses every
 * change. Mutators signal dataChanged for the cells they touch, or reset the model when they
 * rebuild rows.
 */
#include "CommissionTable.h"

#include "AddressNumbering.h"
#include "PlanFiles.h"
#include "PlanReader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace vorlane {
namespace {

using F = BoardConfig::Field;

// The plan's columns that the table shows, in the order of a plan the table writes.
const QStringList &shownColumns()
{
    // This order must match the cells planCells builds for each row. IP, Subnet and GW carry the
    // plan's column names, which importPlan looks up.
    static const QStringList columns{QLatin1String(PlanColumn::Mac),
                                     QLatin1String(PlanColumn::Tag),
                                     QLatin1String(PlanColumn::Local),
                                     QStringLiteral("IP"),
                                     QStringLiteral("Subnet"),
                                     QStringLiteral("GW"),
                                     QLatin1String(PlanColumn::Template),
                                     QLatin1String(PlanColumn::Firmware)};
    return columns;
}

// Returns the string behind an editable or file column. Check, Mac, CurrentIp and State give null,
// so callers test the column first.
QString *cell(CommissionRow &row, int column)
{
    switch (column) {
    case CommissionTable::Tag:
        return &row.tag;
    case CommissionTable::Local:
        return &row.location;
    case CommissionTable::NewIp:
        return &row.newIp;
    case CommissionTable::Subnet:
        return &row.subnet;
    case CommissionTable::Gateway:
        return &row.gateway;
    case CommissionTable::Template:
        return &row.templatePath;
    case CommissionTable::Firmware:
        return &row.firmwarePath;
    default:
        return nullptr;
    }
}

const QString *cell(const CommissionRow &row, int column)
{
    // The cast only lets the mutable overload be reused; the result goes back out as const.
    return cell(const_cast<CommissionRow &>(row), column);
}

} // namespace

CommissionTable::CommissionTable(QObject *parent)
    : QAbstractTableModel(parent)
{}

void CommissionTable::setBoards(const QList<ListedBoard> &boards)
{
    beginResetModel();
    // Rows are rebuilt from scratch: subnet and gateway start from each board's record, the new IP
    // starts empty, and extra plan columns are dropped.
    m_rows.clear();
    m_extraColumns.clear();
    for (const ListedBoard &board : boards) {
        CommissionRow row;
        row.board = board;
        row.subnet = board.record.addressText(F::Subnet);
        row.gateway = board.record.addressText(F::GW);
        m_rows << row;
    }
    endResetModel();
}

QList<int> CommissionTable::checkedRows() const
{
    QList<int> checked;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].checked)
            checked << i;
    }
    return checked;
}

void CommissionTable::setLocked(bool locked)
{
    // Nothing is signalled when the lock does not change. Otherwise every row from Check to State
    // is signalled at once.
    if (m_locked == locked)
        return;
    m_locked = locked;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, Check), index(int(m_rows.size()) - 1, State));
}

void CommissionTable::setChecked(int row, bool checked)
{
    // An unchanged check emits no signal.
    if (m_rows[row].checked == checked)
        return;
    m_rows[row].checked = checked;
    changedRow(row, Check, Check);
}

void CommissionTable::setFileOfChecked(Column column, const QString &path)
{
    for (const int row : checkedRows())
        setFile(row, column, path);
}

void CommissionTable::setFile(int row, Column column, const QString &path)
{
    // Only the Template and Firmware columns take a path; any other column is silently ignored.
    if (QString *text = cell(m_rows[row], column); text && isFile(column)) {
        *text = path;
        changedRow(row, column, column);
    }
}

void CommissionTable::setBoard(int row, const ListedBoard &board)
{
    m_rows[row].board = board;
    // Only "IP atual" shows the board's record, so only that cell is signalled.
    changedRow(row, CurrentIp, CurrentIp);
}

void CommissionTable::setState(int row, const QString &state, bool warning,
                               const QStringList &details)
{
    CommissionRow &r = m_rows[row];
    r.state = state;
    r.warning = warning;
    r.details = details;
    // Any new state clears the progress bar.
    r.progress.reset();
    changedRow(row, State, State);
}

void CommissionTable::setProgress(int row, std::optional<std::pair<qint64, qint64>> progress)
{
    m_rows[row].progress = progress;
    changedRow(row, State, State);
}

void CommissionTable::setOutcome(int row, const CommissionOutcome &outcome,
                                 std::optional<CommissionReportRow> reportRow)
{
    CommissionRow &r = m_rows[row];
    r.outcome = outcome;
    r.state = outcome.text();
    r.progress.reset();
    // The pane tells the result after what was to change.
    r.details << outcome.text();
    // The report's detail is appended only when there is one, after the outcome's text.
    if (reportRow && !reportRow->detail.isEmpty())
        r.details << reportRow->detail;
    r.reportRow = std::move(reportRow);
    changedRow(row, State, State);
}

void CommissionTable::appendDetails(int row, const QStringList &lines)
{
    m_rows[row].details << lines;
    changedRow(row, State, State);
}

void CommissionTable::clearStates(const QList<int> &rows)
{
    for (const int row : rows) {
        // The report row is kept, so reportRows still includes the row after a new dry run.
        CommissionRow &r = m_rows[row];
        r.state.clear();
        r.warning = false;
        r.details.clear();
        r.progress.reset();
        r.outcome.reset();
        changedRow(row, State, State);
    }
}

QString CommissionTable::numberAddresses(const QHostAddress &first,
                                         const QList<QHostAddress> &localAddresses)
{
    QList<NumberedRow> numbered;
    QList<QHostAddress> taken = localAddresses;
    const QList<int> checked = checkedRows();
    for (const int i : checked) {
        const CommissionRow &row = m_rows[i];
        // A subnet cell that is not an IPv4 address, e.g. an empty one, falls back to the board's
        // recorded mask.
        QHostAddress subnet(row.subnet);
        if (subnet.protocol() != QAbstractSocket::IPv4Protocol)
            subnet = QHostAddress(row.board.record.addressText(F::Subnet));
        numbered << NumberedRow{std::nullopt, subnet};
    }
    // Addresses of unchecked rows are off limits: the planned new IP if set, otherwise the current
    // one.
    for (const CommissionRow &row : std::as_const(m_rows)) {
        if (!row.checked)
            taken << (row.newIp.isEmpty() ? recordIp(row.board.record) : QHostAddress(row.newIp));
    }
    const AddressNumbering numbering = vorlane::numberAddresses(first, numbered, taken);
    // On failure the error is returned and no row is changed.
    if (!numbering.addresses)
        return numbering.error;
    // Address n belongs to checked row n. Success returns an empty string.
    for (qsizetype n = 0; n < checked.size(); ++n) {
        m_rows[checked[n]].newIp = numbering.addresses->at(n).toString();
        changedRow(checked[n], NewIp, NewIp);
    }
    return {};
}

QString PlanExport::message() const
{
    // Nothing to tell when every file path was accepted.
    if (refusedFiles.isEmpty())
        return {};
    return QStringLiteral("O plano foi salvo, mas estes arquivos ficaram com o caminho completo "
                          "e a importação do plano os recusará:\n%1\nPara importar o plano de "
                          "novo, guarde os arquivos na pasta do plano ou numa subpasta dela, com "
                          "nomes que não comecem por ponto, e exporte o plano outra vez.")
        .arg(refusedFiles.join(QLatin1Char('\n')));
}

QByteArray CommissionTable::planCsv(const QList<int> &rows) const
{
    // Paths pass through as stored, unlike exportPlan, which makes them relative to the plan's
    // folder.
    return vorlane::planCsv(shownColumns() + m_extraColumns,
                            planCells(rows, [](int, Column, const QString &path) { return path; }));
}

QList<CsvRecord> CommissionTable::planRecords(const QList<int> &rows) const
{
    QList<CsvRecord> records{{1, shownColumns() + m_extraColumns, {}}};
    int line = 2;
    for (const QStringList &row :
         planCells(rows, [](int, Column, const QString &path) { return path; })) {
        records << CsvRecord{line, row, {}};
        // As in the plan's file: a line end in a cell is a line of its own, so that a problem
        // there is of no row's line.
        for (const QString &text : row)
            line += int(text.count(QLatin1Char('\n')));
        ++line;
    }
    return records;
}

PlanExport CommissionTable::exportPlan(const QString &folder) const
{
    // The rows of each refused file and column, in table order.
    struct Refused
    {
        Column column;
        QString path;
        QString problem;
        QStringList macs;
    };
    QList<Refused> refused;
    PlanExport out;
    const QList<QStringList> cells =
        planCells({}, [&](int row, Column column, const QString &path) {
            // Empty paths stay empty and are never reported.
            if (path.isEmpty())
                return path;
            const PlanCell cell = planCell(folder, path);
            // Without a problem the folder-relative text is used; with one the cell still gets
            // cell.text and the file is listed.
            if (cell.problem.isEmpty())
                return cell.text;
            const auto same = [&](const Refused &r) {
                return r.column == column && r.path == path;
            };
            // Rows with the same column and path share one entry and only add their MAC.
            auto found = std::find_if(refused.begin(), refused.end(), same);
            if (found == refused.end())
                found = refused.insert(refused.end(), Refused{column, path, cell.problem, {}});
            found->macs << m_rows[row].board.key;
            return cell.text;
        });
    out.csv = vorlane::planCsv(shownColumns() + m_extraColumns, cells);
    // A file that many rows share is told once; a long list of its rows is cut.
    constexpr qsizetype ShownMacs = 3;
    for (const Refused &r : std::as_const(refused)) {
        // With 5 MACs this shows the first 3 followed by " e mais 2".
        QString macs = r.macs.mid(0, ShownMacs).join(QStringLiteral(", "));
        if (r.macs.size() > ShownMacs)
            macs += QStringLiteral(" e mais %1").arg(r.macs.size() - ShownMacs);
        out.refusedFiles << QStringLiteral("%1 %2 (%3): %4")
                                .arg(headerData(r.column, Qt::Horizontal).toString(),
                                     QDir::toNativeSeparators(r.path), macs, r.problem);
    }
    return out;
}

QList<QStringList> CommissionTable::planCells(const QList<int> &rows, const FileCell &file) const
{
    QList<int> chosen = rows;
    // An empty list means every row, in table order; exportPlan relies on this.
    if (chosen.isEmpty()) {
        for (int i = 0; i < m_rows.size(); ++i)
            chosen << i;
    }
    QList<QStringList> cells;
    for (const int i : std::as_const(chosen)) {
        const CommissionRow &row = m_rows[i];
        QStringList rowCells{row.board.key,
                             row.tag,
                             row.location,
                             row.newIp,
                             row.subnet,
                             row.gateway,
                             file(i, Template, row.templatePath),
                             file(i, Firmware, row.firmwarePath)};
        for (qsizetype c = 0; c < m_extraColumns.size(); ++c)
            rowCells << row.extraCells.value(c);
        cells << rowCells;
    }
    return cells;
}

QStringList CommissionTable::importPlan(const CommissionPlan &plan)
{
    // With a duplicated key, the last row holding it wins.
    QHash<QString, int> byMac;
    for (int i = 0; i < m_rows.size(); ++i)
        byMac.insert(m_rows[i].board.key, i);
    QStringList extra;
    QList<qsizetype> extraAt;
    // Plan columns the table does not show are kept as extra columns, along with their index in
    // the plan.
    for (qsizetype c = 0; c < plan.columns.size(); ++c) {
        if (!shownColumns().contains(plan.columns[c])) {
            extra << plan.columns[c];
            extraAt << c;
        }
    }
    // A column the plan lacks reads as an empty cell.
    const auto at = [&](const PlanRow &row, const char *column) {
        const qsizetype c = plan.columns.indexOf(QLatin1String(column));
        return c < 0 ? QString() : row.cells.value(c);
    };
    QStringList unknown;
    beginResetModel();
    m_extraColumns = extra;
    // Every row is unchecked and its extra cells are reset, so only rows named by the plan end up
    // checked.
    for (CommissionRow &row : m_rows) {
        row.checked = false;
        row.extraCells = QStringList(extra.size());
    }
    for (const PlanRow &planRow : plan.rows) {
        const auto found = byMac.constFind(planRow.mac);
        // MACs the table does not list are returned to the caller and change nothing.
        if (found == byMac.constEnd()) {
            unknown << planRow.mac;
            continue;
        }
        CommissionRow &row = m_rows[*found];
        row.checked = true;
        row.tag = planRow.tag;
        row.location = planRow.location;
        // The new IP is always replaced, even by an empty cell, unlike the mask and gateway below.
        row.newIp = at(planRow, "IP");
        // An empty cell keeps the value: the table shows the value kept.
        if (const QString subnet = at(planRow, "Subnet"); !subnet.isEmpty())
            row.subnet = subnet;
        if (const QString gateway = at(planRow, "GW"); !gateway.isEmpty())
            row.gateway = gateway;
        row.templatePath = planRow.templatePath;
        row.firmwarePath = planRow.firmwarePath;
        // Extra cells are copied by their index in the plan.
        for (qsizetype c = 0; c < extraAt.size(); ++c)
            row.extraCells[c] = planRow.cells.value(extraAt[c]);
    }
    endResetModel();
    return unknown;
}

int CommissionTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CommissionTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CommissionTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CommissionRow &row = m_rows[index.row()];
    const int column = index.column();
    if (column == Check)
        return role == Qt::CheckStateRole ? QVariant(row.checked ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role == WarningRole)
        return column == State && row.warning;
    if (role == ProgressRole) {
        if (column != State || !row.progress || row.progress->second <= 0)
            return {};
        // Progress is a whole percentage: 512 of 2048 gives 25. A total of zero or less gives no
        // value.
        return int(row.progress->first * 100 / row.progress->second);
    }
    // File columns show only the file name but give the full path as both PathRole and tooltip.
    if (isFile(column) && (role == PathRole || role == Qt::ToolTipRole))
        return *cell(row, column);
    // The State tooltip lists every detail line.
    if (role == Qt::ToolTipRole && column == State && !row.details.isEmpty())
        return row.details.join(QLatin1Char('\n'));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case Mac:
        return row.board.key;
    case CurrentIp:
        return row.board.record.addressText(F::IP);
    case State:
        return row.state;
    case Template:
    case Firmware: {
        const QString &path = *cell(row, column);
        return path.isEmpty() ? QString() : QFileInfo(path).fileName();
    }
    default:
        // The columns that reach this point are Tag, Local, NewIp, Subnet and Gateway, which all
        // have a cell.
        return *cell(row, column);
    }
}

bool CommissionTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Every change is refused while locked, checks included.
    if (!index.isValid() || index.row() >= m_rows.size() || m_locked)
        return false;
    if (index.column() == Check && role == Qt::CheckStateRole) {
        // Any value other than Qt::Checked unchecks the row.
        setChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole || !isEditable(index.column()))
        return false;
    *cell(m_rows[index.row()], index.column()) = value.toString().trimmed();
    changedRow(index.row(), index.column(), index.column());
    return true;
}

Qt::ItemFlags CommissionTable::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // While locked, views get only the base flags, so nothing can be checked or edited.
    if (m_locked)
        return flags;
    if (index.column() == Check)
        flags |= Qt::ItemIsUserCheckable;
    else if (isEditable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant CommissionTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions are indexed by Column, so their order must follow the enum; "Estado" is the
    // last.
    static const char *const Captions[ColumnCount] = {"",         "MAC",      "Tag",     "Local",
                                                      "IP atual", "IP novo",  "Máscara", "Gateway",
                                                      "Modelo",   "Firmware", "Estado"};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(Captions[section]);
    // The check box's column has no caption: a screen reader names it by what it does.
    if (role == Qt::AccessibleTextRole)
        return section == Check ? QStringLiteral("Incluir") : QString::fromUtf8(Captions[section]);
    return {};
}

bool CommissionTable::isEditable(int column)
{
    return column == Tag || column == Local || isAddress(column);
}

bool CommissionTable::isAddress(int column)
{
    return column == NewIp || column == Subnet || column == Gateway;
}

bool CommissionTable::isFile(int column)
{
    return column == Template || column == Firmware;
}

void CommissionTable::changedRow(int row, int first, int last)
{
    Q_EMIT dataChanged(index(row, first), index(row, last));
}

} // namespace vorlane
