/*
 * Shows the board watch in a table and an event list, fed by the watch's happened signal. The
 * watch is built from the link and adapters before the table model that reads it. Closing the
 * dialog in any way emits finished, which stops the watch.
 */
#include "MonitorDialog.h"

#include "status/OutcomeAnnouncement.h"
#include "ui_MonitorDialog.h"

#include <QHeaderView>

namespace vorlane {

MonitorDialog::MonitorDialog(ConfigLink &link, const AdapterSource &adapters, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::MonitorDialog>())
    , m_watch(link, adapters)
    , m_table(new WatchTable(m_watch, this))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    ui->tableBoards->setModel(m_table);
    ui->tableBoards->verticalHeader()->hide();
    ui->tableBoards->horizontalHeader()->setStretchLastSection(true);
    connect(&m_watch, &BoardWatch::happened, this, &MonitorDialog::eventCame);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, &m_watch, &BoardWatch::stop);
}

MonitorDialog::~MonitorDialog() = default;

void MonitorDialog::eventCame(const WatchEvent &event)
{
    ui->listEvents->insertItem(0, event.line());
    // Newest events go on top; past KeptEvents, the oldest are taken from the end and deleted,
    // since takeItem gives up the list's ownership.
    while (ui->listEvents->count() > KeptEvents)
        delete ui->listEvents->takeItem(ui->listEvents->count() - 1);
    if (event.kind != WatchEvent::Kind::Left)
        return;
    QString text = QStringLiteral("Saiu: %1").arg(event.mac);
    if (!event.label.tag.isEmpty())
        text += QStringLiteral(" (%1)").arg(event.label.tag);
    ui->labelLast->setText(text);
    announceOutcome(*ui->labelLast, *ui->buttonClose);
}

} // namespace vorlane
