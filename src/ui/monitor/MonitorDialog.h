#pragma once

#include "monitor/BoardWatch.h"
#include "monitor/WatchTable.h"

#include <QDialog>
#include <memory>

namespace Ui {
class MonitorDialog;
}

namespace vorlane {

// "Monitor de Vorlanes": the watched boards in a table and, under it, the events as they
// come, newest first. A board that leaves is also told to screen readers. The watch reads
// the replies of the link it is given; it stops when the window closes.
class MonitorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MonitorDialog(ConfigLink &link, const AdapterSource &adapters = systemAdapters(),
                           QWidget *parent = nullptr);
    ~MonitorDialog() override;

    BoardWatch &watch() { return m_watch; }
    WatchTable &table() { return *m_table; }

    // Events kept in the list; older ones drop off its end.
    static constexpr int KeptEvents = 1000;

private:
    void eventCame(const WatchEvent &event);

    std::unique_ptr<Ui::MonitorDialog> ui;
    BoardWatch m_watch;
    WatchTable *m_table;
};

} // namespace vorlane
