#pragma once

#include "ping/PingRun.h"

#include <QDialog>
#include <memory>

namespace Ui {
class PingWindow;
}

namespace vorlane {

// The ping window frmPing: an address box, the PING button and the transcript of the
// last run. "&Close" hides it with its contents; the close box unloads it (it deletes
// itself as soon as no run is on the stack).
class PingWindow : public QDialog, private PingView
{
    Q_OBJECT

public:
    explicit PingWindow(QWidget *owner = nullptr, PingServices services = PingServices::system());
    ~PingWindow() override;

    // The transcript as the last run wrote it, lines joined by CR LF.
    QString transcript() const { return m_transcript; }
    bool isRunning() const { return m_running; }
    // Set once the close box has unloaded the window.
    bool isUnloaded() const { return m_unloaded; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void runPing();
    void closeButtonClicked();

    QString addressText() const override;
    void setTranscript(const QString &text) override;
    void focusAddress(bool selectAll) override;
    void setInputEnabled(bool enabled) override;
    bool letEventsRun() override;

    std::unique_ptr<::Ui::PingWindow> ui;
    PingServices m_services;
    QString m_transcript;
    bool m_running = false;
    // The window was hidden or unloaded during a run: the run ends at its next look.
    bool m_stopRun = false;
    bool m_unloaded = false;
};

// The toolbar's "ping": shows the ping window modally over owner and returns when it is
// hidden or closed. A hidden window is shown again as it was left; after the close box a
// fresh, empty one is made.
void showPingWindow(QWidget *owner);

} // namespace vorlane
