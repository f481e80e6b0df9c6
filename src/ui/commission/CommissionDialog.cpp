/*
 * A modal window for commissioning a list of boards: a CommissionTable model shown in a table
 * view, a CommissionController that verifies and applies the rows over the link, and a TableAudit
 * that runs a search over the link for the table. Buttons edit the table (plan import and export,
 * address numbering, template and firmware files), start or stop the controller or the audit, and
 * save a report. updateButtons() locks editing while either one runs. The details pane follows the
 * current row, and the window fits itself to the screen once, on first show.
 */
#include "CommissionDialog.h"

#include "CommissionDelegate.h"
#include "CommissionPdf.h"
#include "commission/PlanReader.h"
#include "commission/WindowFit.h"
#include "config/FileSaver.h"
#include "status/Prompts.h"
#include "ui_CommissionDialog.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace vorlane {
namespace {

// The rows the window shows without scrolling when it opens.
constexpr int VisibleRows = 12;

} // namespace

CommissionDialog::CommissionDialog(ConfigLink &link, const QList<ListedBoard> &boards,
                                   Prompts &prompts, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CommissionDialog>())
    , m_prompts(prompts)
{
    ui->setupUi(this);
    setModal(true);
    m_table.setBoards(boards);
    m_controller = std::make_unique<CommissionController>(m_table, link);
    m_audit = std::make_unique<TableAudit>(m_table, link);
    QTableView *view = ui->tableBoards;
    view->setModel(&m_table);
    // Parented to the view, which owns and deletes the delegate.
    view->setItemDelegate(new CommissionDelegate(view));
    view->verticalHeader()->hide();
    view->setWordWrap(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->resizeColumnsToContents();
    // Sized for the widest dotted IPv4 text plus 12 pixels of padding; the other address columns
    // copy this width.
    view->setColumnWidth(CommissionTable::CurrentIp,
                         view->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) +
                             12);
    for (const int column :
         {CommissionTable::NewIp, CommissionTable::Subnet, CommissionTable::Gateway})
        view->setColumnWidth(column, view->columnWidth(CommissionTable::CurrentIp));
    // A file's name of a usual length shows whole.
    for (const int column : {CommissionTable::Template, CommissionTable::Firmware})
        view->setColumnWidth(
            column,
            view->fontMetrics().horizontalAdvance(QStringLiteral("demo-firmware.bin")) + 12);
    // Must fit the longest state together with its percentage, as drawn while a progress bar fills
    // the cell.
    view->setColumnWidth(
        CommissionTable::State,
        view->fontMetrics().horizontalAdvance(QStringLiteral("Aguardando reinício 100%")) + 24);
    view->installEventFilter(this);
    // Starts on the check column, so Space and the details pane work on the first row at once.
    if (m_table.rowCount() > 0)
        view->setCurrentIndex(m_table.index(0, CommissionTable::Check));

    // Sized for twelve rows and every column.
    int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < CommissionTable::ColumnCount; ++c) {
        // These natural widths are kept for showEvent, which shares the final table width among
        // them.
        m_columnWidths << view->columnWidth(c);
        width += view->columnWidth(c);
    }
    // Height: the header, twelve default rows, both frame edges and a horizontal scroll bar.
    view->setMinimumHeight(view->horizontalHeader()->sizeHint().height() +
                           VisibleRows * view->verticalHeader()->defaultSectionSize() +
                           2 * view->frameWidth() +
                           view->horizontalScrollBar()->sizeHint().height());
    view->setMinimumWidth(width);
    // The window takes its size from these minimums, and then the minimum drops to 200 x 100 so
    // the user can shrink it later.
    resize(sizeHint());
    view->setMinimumSize(QSize(200, 100));

    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CommissionDialog::showDetails);
    // Refreshes only when the changed range covers the current row: with rows 2 to 5 changed,
    // current row 3 refreshes and current row 7 does not.
    connect(&m_table, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                const int current = ui->tableBoards->currentIndex().row();
                if (current >= from.row() && current <= to.row())
                    showDetails();
            });
    connect(&m_table, &QAbstractItemModel::modelReset, this, &CommissionDialog::showDetails);
    connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        // A file cell sets the file of its own row; the toolbar buttons pass -1 to set the file of
        // the checked rows.
        if (CommissionTable::isFile(index.column()))
            chooseFile(CommissionTable::Column(index.column()), index.row());
    });

    connect(ui->buttonImportPlan, &QPushButton::clicked, this, &CommissionDialog::importPlan);
    connect(ui->buttonExportPlan, &QPushButton::clicked, this, &CommissionDialog::exportPlan);
    connect(ui->buttonNumber, &QPushButton::clicked, this, &CommissionDialog::numberAddresses);
    connect(ui->buttonTemplate, &QPushButton::clicked, this,
            [this] { chooseFile(CommissionTable::Template, -1); });
    connect(ui->buttonFirmware, &QPushButton::clicked, this,
            [this] { chooseFile(CommissionTable::Firmware, -1); });
    connect(ui->buttonVerify, &QPushButton::clicked, this, [this] { m_controller->verify(); });
    connect(ui->buttonApply, &QPushButton::clicked, this, &CommissionDialog::apply);
    connect(ui->buttonStop, &QPushButton::clicked, this, [this] { m_controller->stop(); });
    connect(ui->buttonReport, &QPushButton::clicked, this, &CommissionDialog::saveReport);
    connect(ui->buttonClose, &QPushButton::clicked, this, &CommissionDialog::reject);
    connect(ui->buttonAudit, &QPushButton::clicked, this, &CommissionDialog::startAudit);
    connect(m_controller.get(), &CommissionController::finished, this, &CommissionDialog::runFinished);
    connect(m_audit.get(), &TableAudit::finished, this, &CommissionDialog::auditFinished);
    updateButtons();
    showDetails();
}

CommissionDialog::~CommissionDialog() = default;

void CommissionDialog::setLocalAddresses(const QList<QHostAddress> &addresses)
{
    m_local = addresses;
    m_controller->setLocalAddresses(addresses);
}

bool CommissionDialog::refuseWhileRunning()
{
    // Close and the window's own close both pass through here, so the window cannot close during a
    // run; an audit alone does not block closing.
    if (!m_controller->isRunning())
        return false;
    m_prompts.showInfo(QStringLiteral("Aguarde o fim da operação ou use Parar."));
    return true;
}

void CommissionDialog::reject()
{
    if (!refuseWhileRunning())
        QDialog::reject();
}

void CommissionDialog::closeEvent(QCloseEvent *event)
{
    if (refuseWhileRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CommissionDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Placement happens only on the first show; later shows keep the size and position the user
    // left.
    if (m_placed)
        return;
    m_placed = true;
    // On a small screen the window takes the available area, and the table's columns
    // share its width.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect frame =
        fittedFrame(frameGeometry().size(), owner ? owner->frameGeometry() : QRect(),
                    (owner ? owner->screen() : screen())->availableGeometry());
    // fittedFrame works on the outer frame, so the decoration's size is taken off before the
    // client area is resized.
    resize(frame.size() - (frameGeometry().size() - size()));
    move(frame.topLeft());
    // Activating the layout now gives the table its final width before the columns are shared.
    layout()->activate();
    QTableView *view = ui->tableBoards;
    // The inner width leaves out both frame edges and a scroll bar's extent, whether or not a
    // scroll bar shows.
    const int inner = view->width() - 2 * view->frameWidth() -
                      view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const QList<int> widths = sharedWidths(
        m_columnWidths, inner, view->fontMetrics().horizontalAdvance(QStringLiteral("MMMMM")));
    for (int c = 0; c < CommissionTable::ColumnCount; ++c)
        view->setColumnWidth(c, widths.value(c));
}

bool CommissionDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Space toggles the check box of the current row, whatever cell is current. An open
    // editor has the keys itself.
    if (watched == ui->tableBoards && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space && !m_controller->isRunning()) {
        const QModelIndex current = ui->tableBoards->currentIndex();
        if (current.isValid()) {
            m_table.setChecked(current.row(), !m_table.row(current.row()).checked);
            // Consumed, so the view does not act on the same Space as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CommissionDialog::updateButtons()
{
    const bool running = m_controller->isRunning();
    const bool busy = running || m_audit->isRunning();
    for (QPushButton *button :
         {ui->buttonImportPlan, ui->buttonExportPlan, ui->buttonNumber, ui->buttonTemplate,
          ui->buttonFirmware, ui->buttonVerify, ui->buttonApply, ui->buttonAudit})
        button->setEnabled(!busy);
    // The report is offered only when no run is going and there are report rows to save.
    ui->buttonReport->setEnabled(!running && !m_controller->reportRows().isEmpty());
    ui->buttonStop->setEnabled(running);
    // A run turns editing off; otherwise a double click or the edit key opens a cell editor.
    ui->tableBoards->setEditTriggers(running ? QAbstractItemView::NoEditTriggers
                                             : QAbstractItemView::DoubleClicked |
                                                   QAbstractItemView::EditKeyPressed);
}

void CommissionDialog::showDetails()
{
    const QModelIndex current = ui->tableBoards->currentIndex();
    const QString text =
        current.isValid() ? m_table.row(current.row()).details.join(QLatin1Char('\n')) : QString();
    // The text is set only when it differs, so refreshes that change nothing keep the pane's
    // cursor and scroll position.
    if (ui->textDetails->toPlainText() != text)
        ui->textDetails->setPlainText(text);
}

void CommissionDialog::chooseFile(CommissionTable::Column column, int row)
{
    // Files cannot change during a run, even when a cell is activated.
    if (m_controller->isRunning())
        return;
    const auto &choose =
        column == CommissionTable::Template ? m_dialogs.chooseTemplate : m_dialogs.chooseFirmware;
    const QString path = choose(this);
    // An empty path leaves the table as it was.
    if (path.isEmpty())
        return;
    if (row < 0)
        m_table.setFileOfChecked(column, path);
    else
        m_table.setFile(row, column, path);
}

void CommissionDialog::numberAddresses()
{
    const std::optional<QString> text = m_dialogs.firstAddress(this);
    if (!text)
        return;
    // Surrounding spaces are trimmed; text that does not parse as IPv4, IPv6 included, is refused
    // and quoted back.
    const QHostAddress first(text->trimmed());
    if (first.protocol() != QAbstractSocket::IPv4Protocol) {
        m_prompts.showInfo(
            QStringLiteral("Endereço inválido: \"%1\". Use um IPv4 como 192.168.0.10.").arg(*text));
        return;
    }
    // The addresses given to setLocalAddresses go along; a non-empty result is an error to show.
    if (const QString error = m_table.numberAddresses(first, m_local); !error.isEmpty())
        m_prompts.showInfo(error);
}

void CommissionDialog::importPlan()
{
    const QString path = m_dialogs.openPlan(this);
    if (path.isEmpty())
        return;
    const PlanReading reading = readPlan(path);
    // Without a plan only the errors are shown, and the table is left untouched.
    if (!reading.plan) {
        m_prompts.showInfo(messages(reading.errors).join(QLatin1Char('\n')));
        return;
    }
    QStringList texts = messages(reading.warnings);
    // The warnings and then the names the table does not list are shown together in one box.
    const QStringList unknown = m_table.importPlan(*reading.plan);
    if (!unknown.isEmpty())
        texts << QStringLiteral("Não estão na lista: %1.").arg(unknown.join(QStringLiteral(", ")));
    if (!texts.isEmpty())
        m_prompts.showInfo(texts.join(QLatin1Char('\n')));
}

void CommissionDialog::exportPlan()
{
    const QString path = m_dialogs.savePlan(this);
    if (path.isEmpty())
        return;
    const PlanExport exported = m_table.exportPlan(QFileInfo(path).absolutePath());
    QString error;
    // A failed save reports the path with native separators; on success the export's own message,
    // if it has one, is shown.
    if (!FileSaver::save(path, exported.csv, FileSaver::Access::Usual, &error))
        m_prompts.showInfo(QStringLiteral("Não foi possível gravar %1: %2")
                               .arg(QDir::toNativeSeparators(path), error));
    else if (const QString message = exported.message(); !message.isEmpty())
        m_prompts.showInfo(message);
}

void CommissionDialog::saveReport()
{
    const QString path = m_dialogs.saveReport(this);
    if (path.isEmpty())
        return;
    QString error;
    // A .pdf ending in any letter case selects the PDF report with totals; any other name gets
    // saveCommissionReport, which takes no totals.
    const bool saved = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
                           ? saveCommissionPdf(path, m_controller->reportRows(),
                                               m_controller->reportTotals(), &error)
                           : saveCommissionReport(path, m_controller->reportRows(), &error);
    if (!saved)
        m_prompts.showInfo(QStringLiteral("Não foi possível gravar %1: %2")
                               .arg(QDir::toNativeSeparators(path), error));
}

void CommissionDialog::apply()
{
    ui->labelSummary->clear();
    // The buttons change only if apply() reports that the run started.
    if (m_controller->apply())
        updateButtons();
}

void CommissionDialog::runFinished()
{
    ui->labelSummary->setText(m_controller->summary());
    updateButtons();
    announceSummary();
}

void CommissionDialog::startAudit()
{
    // Checked again here even though the button is disabled while either one runs.
    if (m_controller->isRunning() || m_audit->isRunning())
        return;
    ui->labelSummary->clear();
    if (!m_audit->start()) {
        m_prompts.showInfo(QStringLiteral("A procura não pôde ser enviada."));
        return;
    }
    updateButtons();
}

void CommissionDialog::auditFinished()
{
    ui->labelSummary->setText(m_audit->summary());
    updateButtons();
    announceSummary();
}

void CommissionDialog::announceSummary()
{
    // An Alert event on the summary label lets assistive technology announce the new result.
    QAccessibleEvent event(ui->labelSummary, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace vorlane
