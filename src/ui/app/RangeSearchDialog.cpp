/*
 * Lets the user type address ranges or pick a saved site, sweeps those ranges with a RangeSweep
 * and lists each reply in a table, from which one sender address is chosen. The constructor ties
 * the sweep's boardFound, progress and finished signals to the table, the progress bar and the
 * message line. search() parses the text and starts the sweep, setRunning() locks the inputs while
 * it runs, and choose() keeps the row's address, stops the sweep and accepts. Any way of closing
 * the dialog also stops the sweep.
 */
#include "RangeSearchDialog.h"

#include "status/Outcome.h"
#include "ui_RangeSearchDialog.h"

#include <QPushButton>
#include <QRegularExpression>

namespace vorlane {

RangeSearchDialog::RangeSearchDialog(QWidget *parent, const QString &sitesPath)
    : QDialog(parent)
    , ui(std::make_unique<Ui::RangeSearchDialog>())
    , m_sites(sitesPath)
{
    ui->setupUi(this);
    QPushButton *chooseButton =
        ui->buttonBox->addButton(QString::fromUtf16(ChooseText), QDialogButtonBox::AcceptRole);
    // Stays disabled until a table row is selected; the selection handler below turns it on.
    chooseButton->setEnabled(false);
    // The empty first entry leaves no site picked at the start.
    ui->cboSite->addItem(QString());
    if (m_sites.load()) {
        for (const RangeSite &site : m_sites.sites())
            ui->cboSite->addItem(site.name);
    } else {
        // If the sites file fails to load, only the empty entry is listed and the load error is
        // shown instead.
        ui->lblMessage->setText(m_sites.error());
    }
    // A site fills the box with its ranges, which may still be edited.
    connect(ui->cboSite, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        if (const std::optional<RangeSite> site = m_sites.find(name))
            ui->txtRanges->setText(site->ranges.join(QLatin1Char(' ')));
    });
    connect(ui->cmdSearch, &QPushButton::clicked, this, &RangeSearchDialog::search);
    connect(ui->cmdStop, &QPushButton::clicked, &m_sweep, &RangeSweep::stop);
    connect(&m_sweep, &RangeSweep::boardFound, this, &RangeSearchDialog::addBoard);
    connect(&m_sweep, &RangeSweep::progress, this, [this](qint64 done, qint64 total) {
        // The maximum is set again on every signal, so the bar follows a total that changes during
        // the sweep.
        ui->progress->setMaximum(int(total));
        ui->progress->setValue(int(done));
    });
    connect(&m_sweep, &RangeSweep::finished, this, [this](bool stopped) {
        setRunning(false);
        const int found = ui->tblBoards->rowCount();
        ui->lblMessage->setText(stopped ? QStringLiteral("Procura interrompida")
                                        : Outcomes::text(found == 0 ? Outcome::SearchWithoutResults
                                                                    : Outcome::SearchComplete));
    });
    connect(ui->tblBoards, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { choose(row); });
    connect(ui->tblBoards, &QTableWidget::itemSelectionChanged, this, [this, chooseButton] {
        chooseButton->setEnabled(!ui->tblBoards->selectedItems().isEmpty());
    });
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this,
            [this] { choose(ui->tblBoards->currentRow()); });
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Stops the sweep on accept and reject alike, including the window's own close button.
    connect(this, &QDialog::finished, &m_sweep, &RangeSweep::stop);
}

RangeSearchDialog::~RangeSearchDialog() = default;

void RangeSearchDialog::search()
{
    // Pieces may be separated by any run of whitespace, commas or semicolons, and empty pieces are
    // dropped: "A , B;C" gives A, B and C.
    const QStringList texts = ui->txtRanges->text().split(
        QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    // Shown as is when nothing was typed; it is also handed to parseRanges, which may put its own
    // reason there.
    QString refusal = QStringLiteral("Digite ao menos uma faixa ou escolha um site.");
    const auto ranges = texts.isEmpty() ? std::nullopt : RangeSites::parseRanges(texts, &refusal);
    if (!ranges) {
        ui->lblMessage->setText(refusal);
        ui->txtRanges->setFocus();
        return;
    }
    ui->tblBoards->setRowCount(0);
    ui->lblMessage->clear();
    // The inputs lock only if start() reports that the sweep began.
    setRunning(m_sweep.start(*ranges));
}

void RangeSearchDialog::setRunning(bool running)
{
    ui->cmdSearch->setEnabled(!running);
    ui->cmdStop->setEnabled(running);
    ui->txtRanges->setEnabled(!running);
    ui->cboSite->setEnabled(!running);
}

void RangeSearchDialog::addBoard(const BoardConfig &record, const ReplyOrigin &origin)
{
    const QString mac = record.macText();
    // A board answers once per address; one with two addresses is listed under each.
    const int row = ui->tblBoards->rowCount();
    ui->tblBoards->insertRow(row);
    const QStringList cells{mac, record.addressText(BoardConfig::Field::IP), record.versionText(),
                            origin.sender.toString()};
    for (int column = 0; column < cells.size(); ++column)
        ui->tblBoards->setItem(row, column, new QTableWidgetItem(cells[column]));
}

void RangeSearchDialog::choose(int row)
{
    // Column 3 holds the reply's sender, the address later returned by chosenAddress().
    const QTableWidgetItem *address = ui->tblBoards->item(row, 3);
    // An invalid row, such as -1 from accepting with no current row, gives no item and leaves the
    // dialog open.
    if (!address)
        return;
    m_chosen = address->text();
    m_sweep.stop();
    accept();
}

} // namespace vorlane
