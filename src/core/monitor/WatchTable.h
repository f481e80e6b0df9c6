#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace vorlane {

class BoardWatch;
struct WatchEvent;

// The monitor window's table: one row per board the watch has seen, in the order they
// appeared, kept up to date from its events.
class WatchTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Mac,
        Tag,
        Local,
        Ip,
        Version,
        State,
        LastChange,
        ColumnCount
    };

    explicit WatchTable(const BoardWatch &watch, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "Presente", or "Ausente desde HH:MM:SS".
    QString stateText(int row) const;

private:
    void eventCame(const WatchEvent &event);

    const BoardWatch &m_watch;
    QStringList m_macs;
};

} // namespace vorlane
