#include "StatusWindow.h"

#include "LabelTextFit.h"
#include "OutcomeAnnouncement.h"
#include "status/ProgressScale.h"
#include "ui_StatusWindow.h"

#include <QCloseEvent>
#include <QPalette>

namespace vorlane {
StatusWindow::StatusWindow(StatusSession &status, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ui(std::make_unique<Ui::StatusWindow>())
    , m_status(status)
{
    ui->setupUi(this);
    setFixedSize(311, 85);
    setSizeGripEnabled(false);

    m_textFont = ui->lblTxt->font();
    m_textFont.setPointSizeF(14.25);
    ui->lblTxt->setAttribute(Qt::WA_TranslucentBackground);

    QPalette panel = ui->frameProgress->palette();
    panel.setColor(QPalette::Window, Qt::white);
    ui->frameProgress->setPalette(panel);

    showText(m_status.text());
    showFinished(m_status.isFinished());
    showProgress(m_status.progressValue(), m_status.progressMaximum());

    connect(&m_status, &StatusSession::textChanged, this, &StatusWindow::showText);
    // Screen readers hear each outcome as it comes, not the working texts, which may change
    // while an outcome is still on show; it is told before Close takes the focus.
    connect(&m_status, &StatusSession::finishedChanged, this, [this](bool finished) {
        if (finished)
            announceOutcome(*ui->lblTxt, *ui->cmdOK);
    });
    connect(&m_status, &StatusSession::finishedChanged, this, &StatusWindow::showFinished);
    connect(&m_status, &StatusSession::progressChanged, this, &StatusWindow::showProgress);
    connect(ui->cmdOK, &QPushButton::clicked, &m_status, &StatusSession::cmdOK_Click);
    connect(&m_status, &StatusSession::unloaded, this, [this] {
        m_unloading = true;
        done(QDialog::Accepted);
    });
}

StatusWindow::~StatusWindow() = default;

QLabel *StatusWindow::lblTxt() const
{
    return ui->lblTxt;
}

QPushButton *StatusWindow::cmdOK() const
{
    return ui->cmdOK;
}

QWidget *StatusWindow::frameProgress() const
{
    return ui->frameProgress;
}

QProgressBar *StatusWindow::ProgressFile() const
{
    return ui->ProgressFile;
}

void StatusWindow::reject()
{
    // Escape: an operation ends only through the Close button.
}

void StatusWindow::closeEvent(QCloseEvent *event)
{
    if (m_unloading)
        event->accept();
    else
        event->ignore();
}

void StatusWindow::showText(const QString &text)
{
    // The face behind the label's family differs between machines; a text too wide for
    // it wraps or shrinks rather than losing its ends.
    const LabelTextFit fit = fitLabelText(m_textFont, text, ui->lblTxt->contentsRect().size());
    ui->lblTxt->setFont(fit.font);
    ui->lblTxt->setWordWrap(fit.wordWrap);
    ui->lblTxt->setText(text);
}

void StatusWindow::showProgress(qint64 value, qint64 maximum)
{
    const BarSetting bar = barSetting(maximum, value);
    ui->ProgressFile->setRange(0, bar.maximum);
    ui->ProgressFile->setValue(bar.value);
}

void StatusWindow::showFinished(bool finished)
{
    ui->frameProgress->setVisible(!finished);
    ui->cmdOK->setVisible(finished);
    if (finished)
        ui->cmdOK->setFocus();
}

void ShowMsgWindow(QWidget *owner, StatusSession &status)
{
    if (owner)
        owner->setEnabled(false);
    {
        StatusWindow window(status, owner);
        window.exec();
    }
    if (owner)
        owner->setEnabled(true);
}

} // namespace vorlane
