#pragma once

#include "BoardListMenu.h"
#include "BoardListView.h"
#include "ConfigFileDialogs.h"
#include "WindowServices.h"
#include "app/WindowJournal.h"
#include "discovery/BoardDiscovery.h"
#include "discovery/RangeFindings.h"
#include "protocol/ConfigLink.h"
#include "protocol/SessionState.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}

namespace vorlane {

class BoardListMenu;
class RangeSearchDialog;
class CommissionLauncher;
class MonitorLauncher;
class SettingsEditor;

// The main window: board list, settings tabs, direct search, toolbar. It owns the
// configuration sockets and the session's shared values for the whole run.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // Keys of the toolbar buttons; the dispatch compares them exactly, case included.
    static constexpr char KeySearch[] = "SearchBoard";
    static constexpr char KeyWrite[] = "SettingBoard";
    static constexpr char KeyUpload[] = "Upload";
    static constexpr char KeyExit[] = "Exit";
    static constexpr char KeyPing[] = "ping";
    static constexpr char KeyFirewall[] = "firewall";

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    struct LoadOptions
    {
        bool showSplash = true;
        quint16 udpPort = ConfigLink::ToolUdpPortDefault;
    };
    // The start-up sequence: splash, caption, list column, UDP bind, lists, shared values,
    // tab frames, direct-search box. Call once, before showing the window.
    void load(const LoadOptions &options);

    // Runs the command of a toolbar button's key; an unknown key does nothing.
    void dispatch(const QString &key);

    // What "Sair" and the close box do: end the process at once, from the event that
    // delivers the click, whatever command is on its way. Tests replace it.
    void setExitHandler(std::function<void()> handler) { m_exitHandler = std::move(handler); }
    // Called with the "Procurar em faixa" window before it runs, for tests to drive it.
    void setRangeDialogShown(std::function<void(RangeSearchDialog &)> hook)
    {
        m_rangeDialogShown = std::move(hook);
    }

    // How the commands reach the user: the window's boxes, dialogs and status window, or
    // (tests) other services, whose status run must return only once the status has
    // closed, as the window's does; nothing restores the window's own.
    void setServices(std::optional<CommandServices> services);
    CommandServices services();
    WindowServices &windowServices() { return *m_windowServices; }
    // Where a message that could not be read or split goes: the window's failure box, or
    // (tests) elsewhere; an empty handler restores the box.
    void setReplyFailureHandler(std::function<void(const QString &)> handler)
    {
        m_replyFailure = std::move(handler);
    }

    // The file dialogs of the board list's menu; tests replace them.
    void setConfigFileDialogs(ConfigFileDialogs dialogs) { m_fileDialogs = std::move(dialogs); }
    BoardListMenu &boardListMenu() { return *m_listMenu; }
    // "Histórico...": shows a board's entries and gives the one whose record from before the
    // user wants back, if any. Tests replace the dialog.
    using HistoryDialog = std::function<std::optional<JournalEntry>(
        QWidget *owner, const QString &mac, const QList<JournalEntry> &entries)>;
    void setHistoryDialog(HistoryDialog dialog) { m_historyDialog = std::move(dialog); }
    WindowJournal &journal() { return *m_journal; }
    // The board list's "Comissionar...".
    CommissionLauncher &commissioning() { return *m_commissioning; }
    MonitorLauncher &monitoring() { return *m_monitoring; }

    SessionState &session() { return m_session; }
    BoardDiscovery &discovery() { return *m_discovery; }
    ConfigLink &link() { return m_link; }
    SettingsEditor &editor() { return *m_editor; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolbar();
    void showBoard(const QString &key);
    void SearchBoards();
    // "Procurar em faixa...": the chosen board's address into the direct-address box, then
    // the direct search.
    void searchRange();
    void writeSettings();
    void uploadFirmware();
    void showPing();
    void exitProgram();
    void exportConfiguration(const QString &key);
    void importConfiguration(const QString &key);
    void showHistory(const QString &key);
    // Takes the row into the editor as a click does and fills the tabs with the entry's
    // record from before, IP included, as the import fills them.
    void restoreFromEntry(const QString &key, const JournalEntry &entry);
    // After a command: the journal's failure box, then the team journal's sync.
    void afterJournaledCommand(const std::optional<QUuid> &entry);
    void selectRowOf(const QString &key);
    // "Salvar lista...": the list as CSV, for the commissioning report.
    void saveBoardList();

    std::unique_ptr<Ui::MainWindow> ui;
    SessionState m_session;
    ConfigLink m_link;
    std::unique_ptr<BoardListView> m_rows;
    std::unique_ptr<BoardDiscovery> m_discovery;
    // What the last "Procurar em faixa..." found, for "Comissionar...".
    RangeFindings m_rangeFindings;
    std::unique_ptr<SettingsEditor> m_editor;
    std::unique_ptr<WindowServices> m_windowServices;
    std::optional<CommandServices> m_services;
    std::function<void(const QString &)> m_replyFailure;
    std::unique_ptr<BoardListMenu> m_listMenu;
    std::unique_ptr<WindowJournal> m_journal;
    std::unique_ptr<CommissionLauncher> m_commissioning;
    std::unique_ptr<MonitorLauncher> m_monitoring;
    ConfigFileDialogs m_fileDialogs = ConfigFileDialogs::standard();
    HistoryDialog m_historyDialog;
    std::function<void()> m_exitHandler;
    std::function<void(RangeSearchDialog &)> m_rangeDialogShown;
    // A command that lets events run while the window is enabled (the firmware command's
    // wait for its direct request) must not be overlapped by another command.
    bool m_commandRunning = false;
};

} // namespace vorlane
