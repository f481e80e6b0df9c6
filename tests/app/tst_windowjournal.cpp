// The window's journal, offscreen against simulated boards: "Gravar" and "Firmware" store
// their intent before the request and their outcome after the status; a journal that fails
// is told in a box after the status while the write still happens; a team journal gets its
// sync started (vorlane found where the ping helper is, a failed start told once);
// "Histórico..." shows a board's entries and takes one's record from before into the editor
// as the import does, and the write that follows keeps what the board reported as before.

#include "BoardSimProcess.h"
#include "FakeServices.h"
#include "LabGuard.h"
#include "app/JournalHistoryDialog.h"
#include "app/MainWindow.h"
#include "editor/SettingsEditor.h"
#include "journal/LocalJournal.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTreeWidget>

using namespace vorlane;
using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::FakeServices;

namespace {

const QString FirstMac = u"02:00:0A:4D:00:0B"_s;
const QString SecondMac = u"02:00:0A:4D:00:0C"_s;

} // namespace

class WindowJournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void writeIsJournaledAroundItsRequest();
    void stoppedWriteLeavesNoEntry();
    void uploadIsJournaled();
    void unusableJournalIsToldAfterTheStatus();
    void teamJournalSyncStarts_data();
    void teamJournalSyncStarts();
    void historyRestoresIntoTheEditor();
    void historyDialog();
    void commandLineReadsWhileTheWindowRuns();

private:
    // Loads the window, searches, and takes the first board into the editor.
    void loadAndSearch();
    QList<JournalEntry> entries();
    template <typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    BoardSimProcess m_sim;
    QTemporaryDir m_dir;
    QString m_journalPath;
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<MainWindow> m_window;
    QList<QStringList> m_started;
    bool m_starts = true;
};

void WindowJournalTest::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    QVERIFY2(m_sim.start({u"--lab-boards"_s, u"2"_s}), qPrintable(m_sim.errorString()));
}

void WindowJournalTest::init()
{
    m_journalPath =
        m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                       QString::fromLatin1(QTest::currentDataTag()) + u"/journal.sqlite"_s);
    qputenv("VORLANE_JOURNAL", QFile::encodeName(m_journalPath));
    qunsetenv("VORLANE_TEAM_JOURNAL");
    m_started.clear();
    m_starts = true;
}

void WindowJournalTest::cleanup()
{
    m_window.reset();
    m_services.reset();
}

void WindowJournalTest::loadAndSearch()
{
    m_services = std::make_unique<FakeServices>();
    m_window = std::make_unique<MainWindow>();
    m_window->setServices(m_services->services());
    m_window->journal().setStarter([this](const QString &program, const QStringList &arguments) {
        m_started << (QStringList{program} + arguments);
        return m_starts;
    });
    m_window->load({.showSplash = false});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->dispatch(QLatin1String(MainWindow::KeySearch));
    QTRY_COMPARE(m_window->discovery().collection().keys().size(), 2);
    QCOMPARE(m_window->session().selectedBoardKey, FirstMac);
    m_services->events.clear();
}

QList<JournalEntry> WindowJournalTest::entries()
{
    LocalJournal journal(m_journalPath);
    const auto list = journal.entries({});
    if (!list)
        qWarning("%s", qPrintable(journal.errorText()));
    return list.value_or(QList<JournalEntry>());
}

void WindowJournalTest::writeIsJournaledAroundItsRequest()
{
    loadAndSearch();
    child<QLineEdit>("txtPort")->setText(u"2468"_s);
    // When the status shows, SETT has gone out: the intent is in the journal, unfinished.
    QList<JournalEntry> atStatus;
    m_services->statusShown = [&](OperationStatus &) {
        atStatus = entries();
    };
    m_window->dispatch(QLatin1String(MainWindow::KeyWrite));
    QCOMPARE(atStatus.size(), 1);
    QVERIFY(!atStatus.at(0).finished);
    QCOMPARE(atStatus.at(0).operation, JournalEntry::Write);

    const QList<JournalEntry> list = entries();
    QCOMPARE(list.size(), 1);
    const JournalEntry &entry = list.at(0);
    QVERIFY(entry.finished);
    QCOMPARE(entry.outcome, u"Gravação completa"_s);
    QCOMPARE(entry.boardMac, FirstMac);
    QCOMPARE(entry.adapter, u"lab0 (10.77.0.1)"_s);
    QCOMPARE(entry.program, QCoreApplication::applicationName());
    QCOMPARE(entry.changes().size(), 1);
    QCOMPARE(entry.changes().at(0).text(), u"Port: 4001 → 2468"_s);
    // Nothing told: the journal worked.
    QCOMPARE(m_services->infos, QStringList());
    // No team journal: no sync.
    QCOMPARE(m_started, QList<QStringList>());
}

void WindowJournalTest::stoppedWriteLeavesNoEntry()
{
    loadAndSearch();
    const qsizetype setts = m_sim.linesWhere(BoardSimProcess::match(u"recv"_s, u"SETT"_s)).size();
    child<QLineEdit>("txtIP")->setText(u"10.77.0"_s);
    m_window->dispatch(QLatin1String(MainWindow::KeyWrite));
    QCOMPARE(m_services->infos.size(), 1); // the write's own message
    QCOMPARE(entries().size(), 0);
    QCOMPARE(m_sim.linesWhere(BoardSimProcess::match(u"recv"_s, u"SETT"_s)).size(), setts);
}

void WindowJournalTest::uploadIsJournaled()
{
    loadAndSearch();
    QTemporaryFile firmware;
    QVERIFY(firmware.open());
    firmware.write(QByteArray(1500, '\x33'));
    firmware.flush();
    m_services->fileAnswers.push_back(firmware.fileName());
    m_window->dispatch(QLatin1String(MainWindow::KeyUpload));
    const QList<JournalEntry> list = entries();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).operation, JournalEntry::Firmware);
    QCOMPARE(list.at(0).outcome, u"Carregamento de firmware completo"_s);
    QVERIFY(list.at(0).firmware);
    QCOMPARE(list.at(0).firmware->size, 1500);
    QCOMPARE(list.at(0).firmware->sha256,
             QString::fromLatin1(
                 QCryptographicHash::hash(QByteArray(1500, '\x33'), QCryptographicHash::Sha256)
                     .toHex()));
    // A cancelled choice sends nothing and leaves no entry.
    m_window->dispatch(QLatin1String(MainWindow::KeyUpload));
    QCOMPARE(entries().size(), 1);
}

void WindowJournalTest::unusableJournalIsToldAfterTheStatus()
{
    QVERIFY(QDir().mkpath(m_journalPath)); // a folder where the file should be
    loadAndSearch();
    const qsizetype setts = m_sim.linesWhere(BoardSimProcess::match(u"recv"_s, u"SETT"_s)).size();
    child<QLineEdit>("txtPort")->setText(u"2469"_s);
    m_window->dispatch(QLatin1String(MainWindow::KeyWrite));
    // Every board of the lab hears the broadcast SETT.
    QVERIFY(m_sim.linesWhere(BoardSimProcess::match(u"recv"_s, u"SETT"_s)).size() > setts);
    QCOMPARE(m_window->session().currentRecord.u16(BoardConfig::Field::Port), 2469);
    // The box comes after the status, and names the journal and the reason.
    QCOMPARE(m_services->events.size(), 2);
    QCOMPARE(m_services->events.at(0), u"status"_s);
    QVERIFY2(m_services->events.at(1).startsWith(u"info:"_s) &&
                 m_services->events.at(1).contains(m_journalPath) &&
                 m_services->events.at(1).contains(u"não é um arquivo comum"_s),
             qPrintable(m_services->events.at(1)));
    // Once per run.
    m_window->dispatch(QLatin1String(MainWindow::KeyWrite));
    QCOMPARE(m_services->infos.size(), 1);
}

void WindowJournalTest::teamJournalSyncStarts_data()
{
    QTest::addColumn<bool>("team");
    QTest::addColumn<bool>("starts");
    QTest::newRow("team journal") << true << true;
    QTest::newRow("none") << false << true;
    QTest::newRow("cannot start") << true << false;
}

void WindowJournalTest::teamJournalSyncStarts()
{
    QFETCH(bool, team);
    QFETCH(bool, starts);
    // The build tree's vorlane stands where an installed one is found.
    QCOMPARE(QFileInfo(WindowJournal::syncProgram()).canonicalFilePath(),
             QFileInfo(qEnvironmentVariable("VORLANE_CLI")).canonicalFilePath());
    if (team)
        qputenv("VORLANE_TEAM_JOURNAL", "postgresql://ana@team.example/journal");
    m_starts = starts;
    loadAndSearch();
    for (const QString &port : {u"2470"_s, u"2473"_s}) {
        child<QLineEdit>("txtPort")->setText(port);
        m_window->dispatch(QLatin1String(MainWindow::KeyWrite));
    }
    QCOMPARE(entries().size(), 2);
    const QStringList sync{WindowJournal::syncProgram(), u"journal"_s, u"sync"_s};
    QCOMPARE(m_started, team ? QList<QStringList>({sync, sync}) : QList<QStringList>());
    // A sync that cannot start is told once per run, after the status.
    if (starts) {
        QCOMPARE(m_services->infos, QStringList());
        return;
    }
    QCOMPARE(m_services->infos.size(), 1);
    QVERIFY2(
        m_services->infos.at(0).contains(QDir::toNativeSeparators(WindowJournal::syncProgram())) &&
            m_services->infos.at(0).contains(u"vorlane journal sync"_s),
        qPrintable(m_services->infos.at(0)));
    QCOMPARE(m_services->events.at(0), u"status"_s);
}

void WindowJournalTest::historyRestoresIntoTheEditor()
{
    loadAndSearch();
    // The second board's Port is written, then the history of its row restores it.
    auto *list = child<QTreeWidget>("ListBoards");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    QCOMPARE(m_window->session().selectedBoardKey, SecondMac);
    child<QLineEdit>("txtPort")->setText(u"3001"_s);
    m_window->dispatch(QLatin1String(MainWindow::KeyWrite));
    QCOMPARE(entries().size(), 1);
    // The first board back in the editor, then the second's history from its row's menu.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(0)).center());
    QCOMPARE(m_window->session().selectedBoardKey, FirstMac);
    QList<JournalEntry> shown;
    QString shownMac;
    m_window->setHistoryDialog(
        [&](QWidget *, const QString &mac, const QList<JournalEntry> &given) {
            shownMac = mac;
            shown = given;
            return given.isEmpty() ? std::nullopt : std::optional<JournalEntry>(given.first());
        });
    const qsizetype received = m_sim.linesWhere(BoardSimProcess::match(u"recv"_s)).size();
    const QPoint pos = list->visualItemRect(list->topLevelItem(1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(list->viewport(), &event);
    QMenu *menu = m_window->boardListMenu().menu();
    QVERIFY(menu);
    QAction *history = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == u"Histórico..."_s)
            history = action;
    }
    QVERIFY(history);
    history->trigger();
    menu->close();
    QCoreApplication::processEvents();
    QCOMPARE(shownMac, SecondMac);
    QCOMPARE(shown.size(), 1);
    // The row went into the editor and the tabs hold the record from before.
    QCOMPARE(m_window->session().selectedBoardKey, SecondMac);
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem *>{list->topLevelItem(1)});
    QCOMPARE(child<QLineEdit>("txtPort")->text(), u"4001"_s);
    QCOMPARE(child<QLineEdit>("txtIP")->text(), u"10.77.0.12"_s);
    QCOMPARE(m_services->infos, QStringList());
    // Nothing sent until "Gravar".
    QTest::qWait(200);
    QCOMPARE(m_sim.linesWhere(BoardSimProcess::match(u"recv"_s)).size(), received);
    // "Gravar" sends it; the entry's before is what the board reported, not what is sent.
    m_window->dispatch(QLatin1String(MainWindow::KeyWrite));
    const QList<JournalEntry> after = entries();
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.at(0).outcome, u"Gravação completa"_s);
    QCOMPARE(after.at(0).recordBefore.value(u"Port"_s).toInt(), 3001);
    QCOMPARE(after.at(0).recordSent.value(u"Port"_s).toInt(), 4001);
    QCOMPARE(after.at(0).changes().size(), 1);
}

void WindowJournalTest::historyDialog()
{
    JournalEntry write = JournalEntry::create(JournalEntry::Write);
    BoardConfig before;
    before.setMac({0x02, 0x00, 0x0A, 0x4D, 0x00, 0x0B});
    before.setU16(BoardConfig::Field::Port, 4001);
    BoardConfig sent = before;
    sent.setU16(BoardConfig::Field::Port, 5002);
    write.setRecords(before, sent);
    write.finished = true;
    write.outcome = u"Gravação completa"_s;
    JournalEntry upload = JournalEntry::create(JournalEntry::Firmware);
    upload.setRecordBefore(before);
    upload.firmware = JournalFirmware{u"fw.bin"_s, 10, u"ab"_s};
    JournalHistoryDialog dialog(FirstMac, {upload, write});
    QTableWidget *table = dialog.table();
    QCOMPARE(table->rowCount(), 2);
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList{u"Hora"_s, u"Operação"_s, u"Usuário"_s, u"Resultado"_s}));
    QCOMPARE(table->item(0, 1)->text(), u"Firmware"_s);
    QVERIFY(table->item(0, 3)->text().startsWith(u"Inacabada"_s));
    QCOMPARE(table->item(1, 1)->text(), u"Gravação"_s);
    QCOMPARE(table->item(1, 3)->text(), u"Gravação completa"_s);
    // An upload cannot be restored; a write can.
    QVERIFY(dialog.changes()->toPlainText().contains(u"fw.bin"_s));
    QVERIFY(!dialog.restoreButton()->isEnabled());
    table->setCurrentCell(1, 0);
    QCOMPARE(dialog.changes()->toPlainText(), u"Port: 4001 → 5002"_s);
    QVERIFY(dialog.restoreButton()->isEnabled());
    dialog.restoreButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.chosen());
    QCOMPARE(dialog.chosen()->id, write.id);
}

// The window keeps its journal open and holds UDP port 5001; vorlane history reads the same
// journal meanwhile, and vorlane's own entries go in beside the window's.
void WindowJournalTest::commandLineReadsWhileTheWindowRuns()
{
    loadAndSearch();
    child<QLineEdit>("txtPort")->setText(u"2471"_s);
    m_window->dispatch(QLatin1String(MainWindow::KeyWrite));
    QCOMPARE(entries().size(), 1);
    QProcess vorlane;
    vorlane.start(qEnvironmentVariable("VORLANE_CLI"), {u"history"_s, FirstMac, u"--json"_s});
    QVERIFY(vorlane.waitForFinished(20000));
    QCOMPARE(vorlane.exitCode(), 0);
    const QJsonObject result = QJsonDocument::fromJson(vorlane.readAllStandardOutput()).object();
    const QJsonArray list = result.value(u"entries"_s).toArray();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).toObject().value(u"program"_s).toString(),
             QCoreApplication::applicationName());
    // A second write from the window goes into the journal that vorlane has just read.
    child<QLineEdit>("txtPort")->setText(u"2472"_s);
    m_window->dispatch(QLatin1String(MainWindow::KeyWrite));
    QCOMPARE(entries().size(), 2);
    QCOMPARE(m_services->infos, QStringList());
}

QTEST_MAIN(WindowJournalTest)
#include "tst_windowjournal.moc"
