/*
 * Runs the main window. The constructor builds the list view, discovery, settings editor and
 * window services over one SessionState and one ConfigLink, sets up the tab strip and toolbar, and
 * wires link replies into discovery and row clicks into showBoard. load must run once afterwards
 * to bind the UDP port and set the idle state. Every toolbar action goes through dispatch, which
 * runs one command at a time. The write and the firmware upload are journaled around the command,
 * and afterJournaledCommand then reports journal problems and starts the sync.
 */
#include "MainWindow.h"

#include "AccessibleNames.h"
#include "BoardListMenu.h"
#include "BoardTree.h"
#include "BuildInfo.h"
#include "CommissionLauncher.h"
#include "JournalHistoryDialog.h"
#include "KeyboardOrder.h"
#include "MainWindowAccessible.h"
#include "MonitorLauncher.h"
#include "RangeSearchDialog.h"
#include "RowActivationKeys.h"
#include "SplashWindow.h"
#include "WindowServices.h"
#include "app/FirewallShortcut.h"
#include "app/VersionText.h"
#include "config/ConfigFile.h"
#include "config/FileSaver.h"
#include "discovery/BoardListReport.h"
#include "discovery/BoardSearch.h"
#include "editor/RecordDisplay.h"
#include "editor/SettingsEditor.h"
#include "editor/WriteSettings.h"
#include "firmware/FirmwareUpload.h"
#include "journal/JournalAccess.h"
#include "ping/PingWindow.h"
#include "status/EventWait.h"
#include "status/OperationStatus.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace vorlane {
namespace {

// The key becomes the action's object name, and the triggered lambda passes that name to dispatch.
// The image is a resource path.
struct ToolbarButton
{
    const char *caption;
    const char *key;
    const char *tooltip;
    const char *image;
};

// Left to right; an entry without a key is a separator.
const std::array<ToolbarButton, 8> ToolbarButtons{{
    {"Procurar", MainWindow::KeySearch, "Procurar Vorlane", ":/images/search.svg"},
    {"Gravar", MainWindow::KeyWrite, "Gravar configurações no Vorlane", ":/images/write.svg"},
    {"Firmware", MainWindow::KeyUpload, "Atualização de Firmware", ":/images/firmware.svg"},
    {nullptr, nullptr, nullptr, nullptr},
    {"Ping", MainWindow::KeyPing, "Comando de Ping", ":/images/ping.svg"},
    {"Firewall", MainWindow::KeyFirewall, "Configurações de Firewall do Windows",
     ":/images/firewall.svg"},
    {nullptr, nullptr, nullptr, nullptr},
    {"Sair", MainWindow::KeyExit, "Sair do programa", ":/images/exit.svg"},
}};

// Six buttons and two separators share the toolbar's 325 pixels: each button is as wide
// as its caption needs, and at least as wide as its 32-pixel image with a margin.
constexpr int MinimumButtonWidth = 40;

// A command run by services that do not block (tests' timer pacing) returns to the caller
// before it is over: wait for it here.
template <typename Command> void waitUntilFinished(Command &command)
{
    // writeSettings and uploadFirmware both call this before reading result(), so each journal
    // entry is finished with the command's final outcome rather than a partial one.
    EventWait over;
    over.endWhen(&command, &Command::finished, [&command] { return command.isFinished(); });
    over.run();
}

} // namespace

// The flags give a fixed-size window with a title, system menu, minimize and close buttons, and no
// maximize. m_link is built on m_session, which is declared before it and so already exists.
MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::MainWindow>())
    , m_link(m_session)
{
    installMainWindowAccessible();
    // setupUi must run before everything below, which takes ui's child widgets (ListBoards,
    // TabStrip1, Toolbar1 and the editor's boxes) by reference.
    ui->setupUi(this);
    setFixedSize(582, 482);
    m_rows = std::make_unique<BoardListView>(*ui->ListBoards);
    // Discovery writes its rows into m_rows, so the view must be created first.
    m_discovery = std::make_unique<BoardDiscovery>(m_session, *m_rows);
    m_editor = std::make_unique<SettingsEditor>(WindowControls{ui->Label5, ui->txtVersion,
                                                               ui->chkDebug, ui->txtConnect,
                                                               ui->chkDirect, ui->txtDirectIP},
                                                this);
    m_windowServices = std::make_unique<WindowServices>(*this, *m_editor);
    // Each tab gets a caption, a key stored as tab data, and a tooltip. The editor numbers tabs
    // from 1 while QTabBar counts from 0, which is why the two tab handlers below subtract and add
    // one.
    for (const auto &[caption, key, tooltip] :
         {std::tuple{"Rede", "Network", "Configurações de Rede"},
          std::tuple{"Serial", "Serial", "Configurações da porta serial"},
          std::tuple{"Opções", "Option", "Outras Configurações"}}) {
        const int index = ui->TabStrip1->addTab(QString::fromUtf8(caption));
        ui->TabStrip1->setTabData(index, QString::fromUtf8(key));
        ui->TabStrip1->setTabToolTip(index, QString::fromUtf8(tooltip));
    }
    // The toolbar's buttons must exist before nameControls and setUpKeyboardOrder, which look them
    // up.
    createToolbar();
    nameControls(*this, *ui->Toolbar1);
    setUpKeyboardOrder(*this, *ui->Toolbar1);

    m_discovery->setRowClick([this](const QString &key) { showBoard(key); });
    // A row's key is its first column's text. A click, a move by key and the activation keys all
    // take the row through this same path.
    const auto takeRow = [this](QTreeWidgetItem *item) {
        showBoard(item->text(0));
    };
    connect(ui->ListBoards, &QTreeWidget::itemClicked, this, takeRow);
    connect(ui->ListBoards, &BoardTree::rowMovedByKey, this, takeRow);
    new RowActivationKeys(*ui->ListBoards, takeRow);
    m_editor->setShowTab([this](int n) { ui->TabStrip1->setCurrentIndex(n - 1); });
    connect(ui->TabStrip1, &QTabBar::currentChanged, this, [this](int index) {
        // The index is -1 when the strip has no current tab, and that case is ignored.
        if (index >= 0)
            m_editor->switchToTab(index + 1);
    });
    // Every search reply goes to BoardAdd with the origin it came from. A write confirmation
    // passes the confirmed record to BoardUpdate.
    connect(&m_link, &ConfigLink::searchReply, this,
            [this](const BoardConfig &record, const ReplyOrigin &origin) {
                m_discovery->BoardAdd(record, origin);
            });
    connect(&m_link, &ConfigLink::writeConfirmation, this,
            [this](const BoardConfig &record) { m_discovery->BoardUpdate(record); });
    // A handler set with setReplyFailureHandler takes failures instead of the window's box.
    connect(&m_link, &ConfigLink::messageFailed, this, [this](const QString &description) {
        if (m_replyFailure)
            m_replyFailure(description);
        else
            m_windowServices->showReplyFailure(description);
    });

    // Entries added with addEntry receive the clicked row's key. addListEntry entries act on the
    // whole list, and "Comissionar..." is offered only while available() holds.
    m_listMenu = std::make_unique<BoardListMenu>(*ui->ListBoards);
    m_listMenu->addEntry(QStringLiteral("Exportar configuração..."),
                         [this](const QString &key) { exportConfiguration(key); });
    m_listMenu->addEntry(QStringLiteral("Importar configuração..."),
                         [this](const QString &key) { importConfiguration(key); });
    m_listMenu->addEntry(QStringLiteral("Histórico..."),
                         [this](const QString &key) { showHistory(key); });
    m_listMenu->addListEntry(QStringLiteral("Procurar em faixa..."), [this] { searchRange(); });
    m_listMenu->addListEntry(QStringLiteral("Salvar lista..."), [this] { saveBoardList(); });
    m_journal = std::make_unique<WindowJournal>();
    // prompts is passed as a function that calls services() each time, so the launcher sees
    // services that are set after construction.
    m_commissioning = std::make_unique<CommissionLauncher>(
        CommissionLauncher::Parts{*this, m_session, *m_discovery, m_link,
                                  [this]() -> Prompts & { return services().prompts; },
                                  [this](const QString &key) { showBoard(key); }, *m_journal});
    m_listMenu->addListEntry(
        QStringLiteral("Comissionar..."), [this] { m_commissioning->open(); },
        [this] { return m_commissioning->available(); });
    m_monitoring = std::make_unique<MonitorLauncher>(
        MonitorLauncher::Parts{*this, m_session, *m_discovery, m_link, *m_journal});
    m_listMenu->addListEntry(QStringLiteral("Monitor..."), [this] { m_monitoring->open(); });

    // The default dialog runs modally. Its chosen() stays empty unless the user accepted with the
    // restore button.
    m_historyDialog = [](QWidget *owner, const QString &mac, const QList<JournalEntry> &entries) {
        JournalHistoryDialog dialog(mac, entries, owner);
        dialog.exec();
        return dialog.chosen();
    };
}

MainWindow::~MainWindow() = default;

void MainWindow::setServices(std::optional<CommandServices> services)
{
    // Resetting first means a nullopt argument brings the window's own services back.
    m_services.reset();
    if (services)
        m_services.emplace(*services);
}

CommandServices MainWindow::services()
{
    // Services set from outside take precedence over the window's services.
    return m_services ? *m_services : m_windowServices->services();
}

void MainWindow::showBoard(const QString &key)
{
    // When the record cannot be displayed, the user gets the display failure message and
    // focusDisplayStop is called.
    if (m_editor->showBoard(m_session, *m_discovery, key))
        return;
    services().prompts.showInfo(QString::fromUtf16(DisplayFailureMessage));
    m_editor->focusDisplayStop();
}

void MainWindow::exportConfiguration(const QString &key)
{
    // Only a board still in the collection is exported. The key is its MAC text, and colons become
    // hyphens in the file name: "00:11:22:33:44:55" suggests "00-11-22-33-44-55.json".
    const std::optional<BoardConfig> stored = m_discovery->collection().value(key);
    if (!stored)
        return;
    QString name = key;
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString path = m_fileDialogs.saveFile(this, name + QStringLiteral(".json"));
    if (path.isEmpty())
        return;
    // The passwords stay on the board; the command line saves them on request.
    QString error;
    // On failure the user sees the path and the error text from ConfigFile::save; no other state
    // changes.
    if (!ConfigFile::save(path, *stored, false, &error))
        services().prompts.showInfo(
            QStringLiteral("Não foi possível gravar %1: %2").arg(path, error));
}

void MainWindow::saveBoardList()
{
    // An empty path means the user cancelled, and nothing is written.
    const QString path = m_fileDialogs.saveListFile(this);
    if (path.isEmpty())
        return;
    QString error;
    // The CSV text from discovery is saved with usual access. On failure the path is shown with
    // the platform's native separators.
    if (FileSaver::save(path, m_discovery->listCsv(), FileSaver::Access::Usual, &error))
        return;
    services().prompts.showInfo(QStringLiteral("Não foi possível gravar a lista em %1: %2")
                                    .arg(QDir::toNativeSeparators(path), error));
}

void MainWindow::selectRowOf(const QString &key)
{
    // Rows are numbered from 1 to rowCount. Every row whose key matches is selected, not just the
    // first.
    for (int i = 1; i <= m_rows->rowCount(); ++i) {
        if (m_rows->rowKey(i) == key)
            m_rows->selectRow(i);
    }
}

void MainWindow::showHistory(const QString &key)
{
    // The journal is opened at the window journal's location and filtered to this board's MAC. If
    // reading fails, access.problem is shown and no dialog opens.
    if (!m_discovery->collection().contains(key))
        return;
    JournalAccess access = JournalAccess::open(m_journal->location());
    JournalQuery query;
    query.boardMac = key;
    const auto entries = access.entries(query);
    if (!entries) {
        services().prompts.showInfo(
            QStringLiteral("Não foi possível ler o histórico: %1").arg(access.problem));
        return;
    }
    // Only an entry the dialog returns is restored. Closing the dialog any other way changes
    // nothing.
    const std::optional<JournalEntry> chosen = m_historyDialog(this, key, *entries);
    if (chosen)
        restoreFromEntry(key, *chosen);
}

void MainWindow::restoreFromEntry(const QString &key, const JournalEntry &entry)
{
    const std::optional<ConfigFileContents> file = entry.fileBefore();
    // This repeats the rule behind the history dialog's restore button, so a replacement dialog is
    // held to it as well: firmware entries, and entries without a file from before, are refused.
    if (!file || entry.operation == JournalEntry::Firmware)
        return;
    // The row is selected and shown first, so the restore follows a click's path before the file
    // is applied over the current record.
    selectRowOf(key);
    showBoard(key);
    // The record from before, IP included; the board keeps its MAC, version and passwords.
    m_session.currentRecord = ConfigFile::applyTemplate(*file, m_session.currentRecord, true);
    // The merged record only fills the tabs. Nothing is sent to the board until the user writes
    // with "Gravar".
    if (m_editor->showRecord(m_session.currentRecord))
        return;
    services().prompts.showInfo(QString::fromUtf16(DisplayFailureMessage));
    m_editor->focusDisplayStop();
}

void MainWindow::afterJournaledCommand(const std::optional<QUuid> &entry)
{
    // The status window has closed: only now may a box about the journal appear.
    if (const auto problem = m_journal->takeProblemMessage())
        services().prompts.showInfo(*problem);
    // Without an entry id nothing was journaled, so no sync starts. A pending journal problem has
    // already been shown above.
    if (!entry)
        return;
    // Any message startSync returns is shown to the user.
    if (const auto failure = m_journal->startSync())
        services().prompts.showInfo(*failure);
}

void MainWindow::importConfiguration(const QString &key)
{
    // Only a board in the collection can be imported into. A cancelled file choice returns before
    // the row is selected, so the editor stays as it was.
    if (!m_discovery->collection().contains(key))
        return;
    const QString path = m_fileDialogs.openFile(this);
    if (path.isEmpty())
        return;
    // The row goes into the editor exactly as a click takes it there.
    selectRowOf(key);
    showBoard(key);
    // The board is already in the editor when reading fails, so an invalid file leaves its own
    // record in the tabs alongside the message.
    const ConfigFileReading reading = ConfigFile::load(path);
    if (!reading.contents) {
        services().prompts.showInfo(QStringLiteral("Arquivo de configuração inválido: %1\r\n%2")
                                        .arg(path, reading.error.message()));
        return;
    }
    // The file decides the next write: the user hears when others could have changed it.
    if (!reading.warnings.isEmpty())
        services().prompts.showInfo(reading.warnings.join(QStringLiteral("\r\n")));
    // The board keeps its MAC, version, IP, and its passwords when the file has none; the
    // user writes the result with "Gravar".
    m_session.currentRecord =
        ConfigFile::applyTemplate(*reading.contents, m_session.currentRecord, false);
    // The only difference from the restore's merge is the final false, so here the board's IP
    // survives while the restore takes the file's.
    if (m_editor->showRecord(m_session.currentRecord))
        return;
    services().prompts.showInfo(QString::fromUtf16(DisplayFailureMessage));
    m_editor->focusDisplayStop();
}

void MainWindow::load(const LoadOptions &options)
{
    // The splash runs modally and blocks loading until it closes.
    if (options.showSplash) {
        SplashWindow splash;
        splash.exec();
    }
    setWindowTitle(mainWindowCaption());
    m_rows->createColumn();
    // A failed bind is reported but does not stop loading.
    if (!m_link.bindUdp(options.udpPort)) {
        services().prompts.showInfo(
            QStringLiteral("Não foi possível abrir a porta UDP local %1 (%2).\r\n"
                           "As procuras por broadcast não encontrarão placas enquanto ela "
                           "não estiver livre; a procura direta pelo IP continua "
                           "funcionando.")
                .arg(options.udpPort)
                .arg(m_link.udpErrorString()));
    }
    m_editor->fillChoiceLists();
    // Loading ends with no board selected and the operation state idle, so the first command
    // starts from a known state.
    m_session.boardSelected = false;
    m_session.operationState.set(OperationState::Idle);
    // The tab frames are placed over the strip's geometry, which setupUi and the fixed size have
    // already settled.
    m_editor->placeTabFrames(ui->TabStrip1->geometry());
    m_editor->disableDirectAddress();
}

void MainWindow::createToolbar()
{
    // Small 7.5-point Arial captions, with zero margins, padding and spacing, keep the six buttons
    // and two separators within the toolbar's width.
    QFont captions(QStringLiteral("Arial"));
    captions.setPointSizeF(7.5);
    ui->Toolbar1->setFont(captions);
    ui->Toolbar1->setContentsMargins(0, 0, 0, 0);
    ui->Toolbar1->setStyleSheet(
        QStringLiteral("QToolBar { border: none; padding: 0px; spacing: 0px; }"
                       "QToolButton { padding: 0px; margin: 0px; }"));
    for (const ToolbarButton &button : ToolbarButtons) {
        if (!button.key) {
            ui->Toolbar1->addSeparator();
            continue;
        }
        QAction *action = ui->Toolbar1->addAction(QIcon(QString::fromLatin1(button.image)),
                                                  QString::fromUtf8(button.caption));
        action->setObjectName(QString::fromLatin1(button.key));
        action->setToolTip(QString::fromUtf8(button.tooltip));
        // Only the firewall button gets a What's This text.
        if (qstrcmp(button.key, KeyFirewall) == 0)
            action->setWhatsThis(QStringLiteral("Windows firewall"));
        // Width is the caption's advance plus 8, but at least 40 pixels. A 20-pixel caption gives
        // max(40, 28) = 40, and a 50-pixel caption gives 58.
        if (auto *toolButton = qobject_cast<QToolButton *>(ui->Toolbar1->widgetForAction(action))) {
            const int textWidth = toolButton->fontMetrics().horizontalAdvance(action->text());
            toolButton->setFixedWidth(qMax(MinimumButtonWidth, textWidth + 8));
        }
        // The action's object name is read when it triggers and passed to dispatch.
        connect(action, &QAction::triggered, this,
                [this, action] { dispatch(action->objectName()); });
    }
}

void MainWindow::dispatch(const QString &key)
{
    // Exit is checked before the running flag, so "Sair" works even while another command is still
    // under way.
    if (key == QLatin1String(KeyExit)) {
        exitProgram();
        return;
    }
    // A second button pressed while a command runs is dropped, not queued.
    if (m_commandRunning)
        return;
    m_commandRunning = true;
    // The guard clears the flag on every way out of this function, including an exception thrown
    // by a command.
    const auto done = qScopeGuard([this] { m_commandRunning = false; });
    if (key == QLatin1String(KeySearch))
        SearchBoards();
    else if (key == QLatin1String(KeyWrite))
        writeSettings();
    else if (key == QLatin1String(KeyUpload))
        uploadFirmware();
    else if (key == QLatin1String(KeyPing))
        showPing();
    else if (key == QLatin1String(KeyFirewall))
        openFirewallSettings([this](const QString &text) { services().prompts.showInfo(text); });
}

void MainWindow::SearchBoards()
{
    // The callback is how SearchBoards shows its status: it builds the message, then runs the
    // status window with an empty callback.
    vorlane::SearchBoards(m_session, *m_discovery, m_link, m_editor->route(), [this] {
        OperationStatus status(m_session);
        status.ShowMsg();
        services().display.runStatusWindow(status, [] {});
    });
    // The first board's display ran while the window took no input.
    m_editor->focusDisplayStop();
}

void MainWindow::searchRange()
{
    // Refused while a command runs. The search started below goes through dispatch, which sets the
    // flag for it.
    if (m_commandRunning)
        return;
    RangeSearchDialog dialog(this);
    // The hook receives the dialog before exec, so it can drive it.
    if (m_rangeDialogShown)
        m_rangeDialogShown(dialog);
    // A cancelled dialog or an empty address leaves the direct controls untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenAddress().isEmpty())
        return;
    // As if typed: the direct search, and the write and firmware after it, go to this address.
    ui->chkDirect->setChecked(true);
    ui->txtDirectIP->setText(dialog.chosenAddress());
    dispatch(QLatin1String(KeySearch));
}

void MainWindow::writeSettings()
{
    // The journal entry is begun before the command, with the editor's values and the adapter text
    // of where the board was seen. It may be empty, and then afterJournaledCommand starts no sync.
    const auto entry =
        m_journal->beginWrite(m_session, m_discovery->collection(), m_editor->values(),
                              adapterText(m_discovery->origin(m_session.currentRecord.macText())));
    WriteSettings command(m_session, *m_editor, m_link, services());
    command.start();
    waitUntilFinished(command);
    const WriteSettings::Result result = command.result();
    // Confirmed and Unconfirmed both count as sent in the journal; every other result is journaled
    // as not sent.
    m_journal->finish(entry,
                      result == WriteSettings::Result::Confirmed ||
                          result == WriteSettings::Result::Unconfirmed,
                      JournalOutcome{command.outcomeText(), false, {}, command.outcome()});
    afterJournaledCommand(entry);
}

void MainWindow::uploadFirmware()
{
    // The route is read once here. The callback passed to start rereads the direct address or the
    // IP box each time it is called, choosing by the direct flag captured now.
    const RequestRoute route = m_editor->route();
    const auto entry =
        m_journal->beginUpload(m_session, m_discovery->collection(),
                               adapterText(m_discovery->origin(m_session.currentRecord.macText())));
    UploadFirmware command(m_session, m_link, services());
    command.start({route.direct, route.directAddress, m_editor->ipBox()->text(),
                   [this, direct = route.direct] {
                       return direct ? m_editor->route().directAddress : m_editor->ipBox()->text();
                   }});
    waitUntilFinished(command);
    // A check or a cancelled choice stops the upload before anything is sent.
    const bool sent = command.result() != UploadFirmware::Result::Stopped;
    JournalOutcome outcome{command.outcomeText(), false, {}, command.outcome()};
    // An upload that went out without an outcome from the command is journaled as UploadFailed.
    // The firmware path is recorded only when something was sent.
    if (outcome.outcome.isEmpty() && sent)
        outcome = JournalOutcome::of(Outcome::UploadFailed);
    m_journal->finish(entry, sent, outcome, sent ? m_session.firmwareFilePath : QString());
    afterJournaledCommand(entry);
}

void MainWindow::showPing()
{
    showPingWindow(this);
}

void MainWindow::exitProgram()
{
    // A handler set with setExitHandler replaces the process end entirely.
    if (m_exitHandler) {
        m_exitHandler();
        return;
    }
    // The process ends here, inside the click: no event loop, nested or not, gets the
    // chance to run the rest of a command. The system closes the sockets; nothing is saved.
    std::fflush(nullptr);
    // _Exit skips destructors and atexit handlers, so all C streams are flushed just before it.
    std::_Exit(0);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The event is accepted, but unless a handler is set, the process ends inside exitProgram
    // before the close completes.
    event->accept();
    exitProgram();
}

} // namespace vorlane
