/*
 * A table model over the watch's roster. m_macs fixes which board each row shows, in the order
 * events first named it, and every cell is read from the roster when a view asks for it. Each
 * event from the watch either appends a row for a new MAC or marks that board's whole row as
 * changed.
 */
#include "WatchTable.h"

#include "BoardWatch.h"
#include "config/RecordFields.h"
#include "discovery/BoardListReport.h"

namespace vorlane {

WatchTable::WatchTable(const BoardWatch &watch, QObject *parent)
    : QAbstractTableModel(parent)
    , m_watch(watch)
{
    connect(&watch, &BoardWatch::happened, this, &WatchTable::eventCame);
}

void WatchTable::eventCame(const WatchEvent &event)
{
    // A linear search over rows; a MAC that is not yet listed gets a new row.
    const auto row = m_macs.indexOf(event.mac);
    if (row < 0) {
        const int at = static_cast<int>(m_macs.size());
        // The row is appended between the begin and end calls so attached views stay consistent.
        // Its cells are read on demand, so no dataChanged is needed for a new row.
        beginInsertRows({}, at, at);
        m_macs.append(event.mac);
        endInsertRows();
        return;
    }
    // The whole row is refreshed because the event does not say which column changed.
    Q_EMIT dataChanged(index(static_cast<int>(row), 0),
                       index(static_cast<int>(row), ColumnCount - 1));
}

int WatchTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_macs.size());
}

int WatchTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString WatchTable::stateText(int row) const
{
    // An out-of-range row gives an empty MAC, which finds no board, so the text is empty.
    const WatchedBoard *board = m_watch.roster().board(m_macs.value(row));
    if (!board)
        return {};
    if (board->present)
        return QStringLiteral("Presente");
    return QStringLiteral("Ausente desde %1")
        .arg(board->leftAt.toString(QStringLiteral("HH:mm:ss")));
}

QVariant WatchTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const WatchedBoard *board = m_watch.roster().board(m_macs.value(index.row()));
    if (!board)
        return {};
    switch (index.column()) {
    case Mac:
        return board->mac;
    case Tag:
        return board->label.tag;
    case Local:
        return board->label.local;
    case Ip:
        return recordIp(board->record).toString();
    case Version:
        return fieldDisplayText(board->record, *recordFieldAt(BoardConfig::Field::Version));
    case State:
        return stateText(index.row());
    case LastChange:
        // Stays blank until the board's first change that produced a Changed event.
        return board->changedAt.isValid()
                   ? board->changedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                   : QString();
    default:
        return {};
    }
}

QVariant WatchTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headings{QStringLiteral("MAC"),           QStringLiteral("Tag"),
                                      QStringLiteral("Local"),         QStringLiteral("IP"),
                                      QStringLiteral("Versão"),        QStringLiteral("Estado"),
                                      QStringLiteral("Última mudança")};
    // Sections past the seven headings get an empty string.
    return headings.value(section);
}

} // namespace vorlane
