/*
 * Ping dialog whose run RunPing drives through the PingView overrides. During a run, letEventsRun
 * processes events, so clicks and closes arrive mid-run. Close hides the window and asks the run
 * to stop. The close box also marks the window unloaded, and its deletion waits until runPing has
 * returned. showPingWindow keeps one window between calls.
 */
#include "PingWindow.h"

#include "common/TypedKeyFilter.h"
#include "ui_PingWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace vorlane {

PingWindow::PingWindow(QWidget *owner, PingServices services)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<::Ui::PingWindow>())
    , m_services(std::move(services))
{
    ui->setupUi(this);
    // Fixes the window at the size the form gave it.
    setFixedSize(size());
    // Enter in the address box starts a run; only the key filter decides that.
    ui->btnPing->setAutoDefault(false);
    ui->btnClose->setAutoDefault(false);
    ui->txtIpAddr->installEventFilter(this);
    connect(ui->btnPing, &QPushButton::clicked, this, &PingWindow::runPing);
    connect(ui->btnClose, &QPushButton::clicked, this, &PingWindow::closeButtonClicked);
}

PingWindow::~PingWindow() = default;

bool PingWindow::event(QEvent *event)
{
    // The address box takes the focus each time the window becomes active.
    if (event->type() == QEvent::WindowActivate)
        ui->txtIpAddr->setFocus(Qt::ActiveWindowFocusReason);
    return QDialog::event(event);
}

bool PingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->txtIpAddr && event->type() == QEvent::InputMethod) {
        TypedKeyFilter::filterCommitted(KeyFilterKind::Address,
                                        static_cast<QInputMethodEvent *>(event));
        // Returning false lets the input-method event reach the box once its committed text has
        // passed through the address filter.
        return false;
    }
    if (watched != ui->txtIpAddr || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        runPing();
        return true;
    }
    // Shortcuts and keys that type nothing (arrows, Delete, Tab, Backspace) pass.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    for (const QChar ch : text) {
        // Any printable character other than a digit or a dot is swallowed: "5" and "." reach the
        // box, while "a" or "-" do not.
        if (ch.isPrint() && ch != u'.' && (ch < u'0' || ch > u'9'))
            return true;
    }
    return false;
}

void PingWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_unloaded = true;
    if (m_running)
        m_stopRun = true; // runPing deletes the window once the run has ended
    else
        deleteLater();
}

void PingWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape neither hides nor closes this window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PingWindow::runPing()
{
    // letEventsRun processes events mid-run, so a second PING click or Enter can reach this point
    // during a run, and it is ignored.
    if (m_running)
        return;
    m_running = true;
    m_stopRun = false;
    RunPing(*this, m_services);
    m_running = false;
    // A close box pressed during the run only set m_unloaded; the window is deleted now that the
    // run has left the stack.
    if (m_unloaded)
        deleteLater();
}

void PingWindow::closeButtonClicked()
{
    if (m_running)
        m_stopRun = true;
    hide();
}

QString PingWindow::addressText() const
{
    return ui->txtIpAddr->text();
}

void PingWindow::setTranscript(const QString &text)
{
    m_transcript = text;
    // The text box keeps paragraphs; a lone CR would count as a second break.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ui->txtPing->setPlainText(shown);
}

void PingWindow::focusAddress(bool selectAll)
{
    ui->txtIpAddr->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        ui->txtIpAddr->selectAll();
}

void PingWindow::setInputEnabled(bool enabled)
{
    ui->txtIpAddr->setEnabled(enabled);
    ui->btnPing->setEnabled(enabled);
}

bool PingWindow::letEventsRun()
{
    QCoreApplication::processEvents();
    // Returns false once Close or the close box has asked the running ping to stop.
    return !m_stopRun;
}

void showPingWindow(QWidget *owner)
{
    static QPointer<PingWindow> kept;
    // QPointer clears itself when the window is deleted; a window that is unloaded or was made for
    // another owner is dropped, and a fresh one is built.
    if (kept && (kept->isUnloaded() || kept->parentWidget() != owner))
        kept = nullptr;
    if (!kept)
        kept = new PingWindow(owner);
    kept->exec();
}

} // namespace vorlane
