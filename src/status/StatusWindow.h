#pragma once

#include "StatusSession.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <memory>

namespace Ui {
class StatusWindow;
}

class QLabel;
class QProgressBar;
class QPushButton;

namespace vorlane {

// The status window frmState: a thin view over StatusSession. Its Close button is the
// only way out; Escape, the window manager's close and Alt+F4 are ignored, since every
// end of an operation must set the operation state back to Idle.
class StatusWindow : public QDialog
{
    Q_OBJECT

public:
    explicit StatusWindow(SessionState &session, QWidget *owner = nullptr);
    ~StatusWindow() override;

    StatusSession &status() { return m_status; }
    QLabel *lblTxt() const;
    QPushButton *cmdOK() const;
    QWidget *frameProgress() const;
    QProgressBar *ProgressFile() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showText(const QString &text);
    void showProgress(qint64 value, qint64 maximum);
    void showFinished(bool finished);

    std::unique_ptr<Ui::StatusWindow> ui;
    StatusSession m_status;
    // lblTxt's own font, from which each text is fitted.
    QFont m_textFont;
    bool m_unloading = false;
};

// Runs a board operation's status window: disables the owner, loads the window, starts
// showing the operation that the operation state names, shows it modally centred on the
// owner and, once the user has pressed Close, enables the owner again.
void ShowMsgWindow(QWidget *owner, SessionState &session);

// Test seam: called once the status window is on show, from inside its modal loop.
using StatusWindowHook = std::function<void(StatusWindow &window)>;
// An empty hook removes it.
void setStatusWindowHook(StatusWindowHook hook);

} // namespace vorlane
