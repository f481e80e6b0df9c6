// The commissioning window over the engine, offscreen, driven through the main window's
// board list: simulated boards in a namespace of their own all report one factory address,
// the window numbers them, previews the changes, writes them and retries the failures.

#include "BoardSimProcess.h"
#include "FakeServices.h"
#include "LabGuard.h"
#include "StatusWindowCloser.h"
#include "app/BoardListMenu.h"
#include "app/CommissionLauncher.h"
#include "app/MainWindow.h"
#include "commission/CommissionDialog.h"
#include "journal/LocalJournal.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using vorlane::test::BoardSimProcess;
using vorlane::test::FakeServices;
using vorlane::test::SimLine;
using vorlane::test::StatusWindowCloser;

namespace {

// Every board reports this address, which none of them answers on.
const QString FactoryIp = u"10.77.99.99"_s;
// Boards on the first addresses of the namespace; the rest are spare, for their targets.
constexpr int Spare = 5;

QString boardIp(int i)
{
    return BoardSimProcess::netBoardIp(1, i);
}
QString targetIp(int i)
{
    return BoardSimProcess::netBoardIp(1, Spare + i);
}
QString mac(int i)
{
    return BoardSimProcess::defaultMac(boardIp(i));
}

} // namespace

class CommissionWindowLabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void menuEntryOpensTheWindow();
    void numberingAndDryRun();
    void runWritesEveryBoardAndTheListFollows();
    void silentBoardFailsThenSucceedsAlone();
    void stopAndCloseDuringARun();
    void firmwareToEveryBoardKeepsTheWindowAnswering();
    void importedPlanIsAppliedAndExportedAgain();
    void keyboardAlone();
    void auditShowsEachRowsVerdict();

private:
    // Boards 0..count-1 all reporting FactoryIp, with per-board options; then a search from
    // the main window lists them.
    bool startAndSearch(int count, const QHash<int, QString> &extra = {});
    // Opens "Comissionar..." from the board list's context menu.
    CommissionDialog *openWindow();
    QMenu *openMenu();
    QAction *entry(QMenu *menu, const QString &text);
    template <typename T> T *in(const char *name) const
    {
        return m_window->commissioning().dialog()->findChild<T *>(QLatin1String(name));
    }
    QString cell(int row, int column) const
    {
        return m_window->commissioning().dialog()->table().index(row, column).data().toString();
    }
    QStringList column(int column) const;
    // Presses a button and, for "Aplicar", waits until the run has finished.
    void press(const char *button);
    bool runToTheEnd(const char *button = "buttonApply");
    QList<SimLine> linesFrom(qsizetype from, const QString &event, const QString &tag = {});

    BoardSimProcess m_sim;
    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<MainWindow> m_window;
    QString m_firstAddress;
    // The answers of the file dialogs.
    QString m_openPath;
    QString m_savePath;
    QTemporaryDir m_dir;
};

namespace {

// The alerts that screen readers hear, with the names they carry.
QList<std::pair<QObject *, QString>> alerts;

void recordAlert(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Alert && event->accessibleInterface())
        alerts.append({event->object(), event->accessibleInterface()->text(QAccessible::Name)});
}

} // namespace

void CommissionWindowLabTest::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    VORLANE_REQUIRE_BOARD_NAMESPACES(
        "wine_tst_vorlane_commission_lab commissions such boards through vorlane.exe");
    // As when a screen reader listens.
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    QVERIFY2(BoardSimProcess::netBoardIps(1).size() >= 2 * Spare,
             "run with lab-run --board-ns 1=10");
}

void CommissionWindowLabTest::init()
{
    m_window = std::make_unique<MainWindow>();
    m_window->setExitHandler([] {});
    m_services = std::make_unique<FakeServices>();
    m_services->statusWindows = &m_window->windowServices();
    m_window->setServices(m_services->services());
    m_window->setReplyFailureHandler(
        [services = m_services.get()](const QString &d) { services->showReplyFailure(d); });
    m_window->commissioning().setEngineSettings({300, 3, 200, 10});
    m_window->commissioning().setFileDialogs({
        [this](QWidget *) { return m_openPath; },
        [this](QWidget *) { return m_savePath; },
        [this](QWidget *) { return m_savePath; },
        [this](QWidget *) { return m_openPath; },
        [this](QWidget *) { return m_openPath; },
        [this](QWidget *) { return std::optional<QString>(m_firstAddress); },
    });
    m_window->load({.showSplash = false});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void CommissionWindowLabTest::cleanup()
{
    if (CommissionDialog *dialog = m_window->commissioning().dialog()) {
        dialog->controller().stop();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->controller().isRunning(), 20000);
        dialog->close();
    }
    m_window.reset();
    m_services.reset();
    m_sim.stop();
}

bool CommissionWindowLabTest::startAndSearch(int count, const QHash<int, QString> &extra)
{
    QStringList arguments{u"--defaults"_s, u"ip="_s + FactoryIp};
    for (int i = 0; i < count; ++i)
        arguments << u"--board"_s
                  << boardIp(i) + (extra.contains(i) ? u',' + extra.value(i) : QString());
    m_sim.setNetwork(1);
    if (!m_sim.start(arguments)) {
        qWarning("simulator: %s", qPrintable(m_sim.errorString()));
        return false;
    }
    auto *list = m_window->findChild<QTreeWidget *>(u"ListBoards"_s);
    const StatusWindowCloser closer([&] { return list->topLevelItemCount() == count; });
    m_window->dispatch(QLatin1String(MainWindow::KeySearch));
    return list->topLevelItemCount() == count;
}

QMenu *CommissionWindowLabTest::openMenu()
{
    auto *list = m_window->findChild<QTreeWidget *>(u"ListBoards"_s);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            list->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(list, &event);
    return m_window->boardListMenu().menu();
}

QAction *CommissionWindowLabTest::entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

CommissionDialog *CommissionWindowLabTest::openWindow()
{
    QMenu *menu = openMenu();
    if (!menu)
        return nullptr;
    QAction *action = entry(menu, u"Comissionar..."_s);
    if (!action || !action->isEnabled())
        return nullptr;
    action->trigger();
    menu->close();
    QCoreApplication::processEvents();
    CommissionDialog *dialog = m_window->commissioning().dialog();
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

QStringList CommissionWindowLabTest::column(int c) const
{
    QStringList texts;
    const CommissionTable &table = m_window->commissioning().dialog()->table();
    for (int r = 0; r < table.rowCount(); ++r)
        texts << table.index(r, c).data().toString();
    return texts;
}

void CommissionWindowLabTest::press(const char *button)
{
    QTest::mouseClick(in<QPushButton>(button), Qt::LeftButton);
}

bool CommissionWindowLabTest::runToTheEnd(const char *button)
{
    CommissionDialog *dialog = m_window->commissioning().dialog();
    QSignalSpy finished(&dialog->controller(), &CommissionController::finished);
    press(button);
    return dialog->controller().isRunning() && finished.wait(30000);
}

QList<SimLine> CommissionWindowLabTest::linesFrom(qsizetype from, const QString &event,
                                                  const QString &tag)
{
    QList<SimLine> out;
    const QList<SimLine> all = m_sim.lines();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (BoardSimProcess::match(event, tag)(all[i]))
            out << all[i];
    }
    return out;
}

// The entry is offered beside the list's others, disabled on an empty list; the window
// shows the listed boards in their order, every one checked, with the columns and buttons
// as drawn.
void CommissionWindowLabTest::menuEntryOpensTheWindow()
{
    QMenu *menu = openMenu();
    QVERIFY(menu);
    QAction *commission = entry(menu, u"Comissionar..."_s);
    QVERIFY(commission);
    QVERIFY(!commission->isEnabled());
    QVERIFY(entry(menu, u"Salvar lista..."_s));
    menu->close();

    QVERIFY(startAndSearch(3));
    const BoardConfig edited = m_window->session().currentRecord;
    CommissionDialog *dialog = openWindow();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Comissionamento"_s);
    QVERIFY(dialog->isModal());
    QCOMPARE(m_window->session().operationState.value(), OperationState::Idle);
    QStringList headers;
    auto *view = in<QTableView>("tableBoards");
    QCOMPARE(view->accessibleName(), u"Vorlanes"_s);
    for (int c = 0; c < view->model()->columnCount(); ++c)
        headers << view->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList{u""_s, u"MAC"_s, u"Tag"_s, u"Local"_s, u"IP atual"_s, u"IP novo"_s,
                          u"Máscara"_s, u"Gateway"_s, u"Modelo"_s, u"Firmware"_s, u"Estado"_s}));
    // Centred on the main window as far as the screen lets it: the main window lies at the
    // top left of the offscreen screen, so centring would put the window's top left off it.
    QCOMPARE(dialog->frameGeometry().topLeft(), dialog->screen()->availableGeometry().topLeft());
    // Twelve rows fit without scrolling.
    QVERIFY(view->viewport()->height() >= 12 * view->verticalHeader()->defaultSectionSize());
    QStringList buttons;
    QList<QPushButton *> found = dialog->findChildren<QPushButton *>();
    // "Verificar contra o plano..." stands beside the summary, the row of buttons as it was.
    auto *audit = in<QPushButton>("buttonAudit");
    QVERIFY(audit);
    QCOMPARE(audit->text(), u"Verificar contra o plano..."_s);
    QVERIFY(found.removeOne(audit));
    std::sort(found.begin(), found.end(),
              [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    for (QPushButton *button : std::as_const(found))
        buttons << button->text();
    QCOMPARE(buttons,
             (QStringList{u"Importar plano..."_s, u"Exportar plano..."_s, u"Numerar IPs..."_s,
                          u"Modelo..."_s, u"Firmware..."_s, u"Verificar"_s, u"Aplicar"_s,
                          u"Parar"_s, u"Relatório..."_s, u"Fechar"_s}));
    QCOMPARE(column(CommissionTable::Mac), (QStringList{mac(0), mac(1), mac(2)}));
    QCOMPARE(column(CommissionTable::CurrentIp), QStringList(3, FactoryIp));
    for (int r = 0; r < 3; ++r)
        QCOMPARE(dialog->table().index(r, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Escape closes it when nothing runs; the editor is as it was.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!m_window->commissioning().dialog());
    QCOMPARE(m_window->session().currentRecord, edited);
    QCOMPARE(m_services->infos, QStringList());
}

// Numbering fills the checked rows in table order; the dry run tells each row's changes or
// why it is refused, shows the warning image and the pane, and sends nothing.
void CommissionWindowLabTest::numberingAndDryRun()
{
    QVERIFY(startAndSearch(4));
    CommissionDialog *dialog = openWindow();
    QVERIFY(dialog);
    CommissionTable &table = dialog->table();
    table.setChecked(1, false);
    m_firstAddress = targetIp(0);
    press("buttonNumber");
    QCOMPARE(column(CommissionTable::NewIp),
             (QStringList{targetIp(0), QString(), targetIp(1), targetIp(2)}));

    // Row 2 also changes its gateway, out of its network; row 3 gets a mask that is no address.
    const QString gateway = u"192.168.50.1"_s;
    QVERIFY(table.setData(table.index(2, CommissionTable::Gateway), gateway));
    QVERIFY(table.setData(table.index(3, CommissionTable::Subnet), u"255.255.300.0"_s));
    const qsizetype from = m_sim.lines().size();
    press("buttonVerify");
    const QStringList states = column(CommissionTable::State);
    QCOMPARE(states[0], u"1 alteração"_s);
    QCOMPARE(states[1], QString());
    QCOMPARE(states[2], u"2 alterações"_s);
    QVERIFY2(states[3].startsWith(u"Máscara: "_s), qPrintable(states[3]));
    QVERIFY(!table.index(0, CommissionTable::State).data(CommissionTable::WarningRole).toBool());
    QVERIFY(table.index(2, CommissionTable::State).data(CommissionTable::WarningRole).toBool());
    QVERIFY(table.index(3, CommissionTable::State).data(CommissionTable::WarningRole).toBool());

    auto *view = in<QTableView>("tableBoards");
    view->setCurrentIndex(table.index(2, CommissionTable::Tag));
    const QStringList pane = in<QPlainTextEdit>("textDetails")->toPlainText().split(u'\n');
    QCOMPARE(pane.value(0), u"IP: %1 → %2"_s.arg(FactoryIp, targetIp(1)));
    QCOMPARE(pane.value(1),
             u"GW: %1 → %2"_s.arg(table.row(2).board.record.addressText(BoardConfig::Field::GW),
                                  gateway));
    QVERIFY2(pane.value(2).contains(u"o gateway %1 fica fora da rede"_s.arg(gateway)),
             qPrintable(pane.join(u'|')));
    // Nothing went out.
    QTest::qWait(300);
    QCOMPARE(linesFrom(from, u"recv"_s).size(), 0);
}

// Every checked board ends at its target; the rows are unchecked, the summary counts them,
// and once the window closes the list holds the new records and the editor shows the
// edited board's.
void CommissionWindowLabTest::runWritesEveryBoardAndTheListFollows()
{
    QVERIFY(startAndSearch(3));
    const QString edited = m_window->session().selectedBoardKey;
    QCOMPARE(edited, mac(0));
    CommissionDialog *dialog = openWindow();
    QVERIFY(dialog);
    m_firstAddress = targetIp(0);
    press("buttonNumber");
    QVERIFY(dialog->table().setData(dialog->table().index(1, CommissionTable::Tag), u"TQ-2"_s));
    QVERIFY(runToTheEnd());
    QCOMPARE(column(CommissionTable::State), QStringList(3, u"Concluído"_s));
    QCOMPARE(in<QLabel>("labelSummary")->text(),
             u"Concluídos: 3, sem alterações: 0, com falha: 0, não encontrados: 0"_s);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(dialog->table().index(r, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(column(CommissionTable::CurrentIp),
             (QStringList{targetIp(0), targetIp(1), targetIp(2)}));
    // Each board adopted exactly its target once and moved there.
    QVERIFY(m_sim.waitForCount(BoardSimProcess::match(u"adopt"_s), 3));
    QCOMPARE(m_sim.linesWhere(BoardSimProcess::match(u"adopt"_s)).size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_sim.waitForLog([&](const SimLine &line) {
            return line.value(u"event").toString() == u"move" &&
                   line.value(u"to").toString() == targetIp(i) && !line.contains(u"error");
        }));
    QCOMPARE(dialog->controller().confirmed().size(), 3);
    QList<QStringList> panes;
    for (int r = 0; r < 3; ++r)
        panes << dialog->table().row(r).details;

    QTest::mouseClick(in<QPushButton>("buttonClose"), Qt::LeftButton);
    QTRY_VERIFY(!m_window->commissioning().dialog());
    const BoardDiscovery &discovery = m_window->discovery();
    for (int i = 0; i < 3; ++i) {
        const auto stored = discovery.collection().value(mac(i));
        QVERIFY(stored);
        QCOMPARE(stored->addressText(BoardConfig::Field::IP), targetIp(i));
        QVERIFY(discovery.toolTip(mac(i)).contains(u"IP: "_s + targetIp(i)));
        // No longer sharing one address: no warning left.
        QCOMPARE(discovery.warnings(mac(i)), QStringList());
    }
    // The list's order is kept, and the editor shows the edited board's new record.
    QCOMPARE(discovery.collection().keys(), (QStringList{mac(0), mac(1), mac(2)}));
    QCOMPARE(m_window->session().selectedBoardKey, edited);
    QCOMPARE(m_window->session().currentRecord.addressText(BoardConfig::Field::IP), targetIp(0));
    QCOMPARE(m_window->findChild<QLineEdit *>(u"txtIP"_s)->text(), targetIp(0));
    QCOMPARE(m_window->session().operationState.value(), OperationState::Idle);

    // Each board's write is in the journal, finished and verified, with its Tag.
    LocalJournal journal(m_window->journal().location().path);
    for (int i = 0; i < 3; ++i) {
        const auto entries = journal.entries({mac(i), std::nullopt, std::nullopt});
        QVERIFY(entries && !entries->isEmpty());
        const JournalEntry &latest = entries->constFirst();
        QCOMPARE(latest.operation, JournalEntry::Write);
        QCOMPARE(latest.outcome, u"Concluído"_s);
        QVERIFY(latest.finished && latest.verified);
        QCOMPARE(latest.tag, i == 1 ? u"TQ-2"_s : QString());
        QCOMPARE(latest.recordSent.value(u"IP"_s).toString(), targetIp(i));
        // The row's pane names its entry.
        QVERIFY2(
            panes[i].contains(u"Diário (gravação): "_s + latest.id.toString(QUuid::WithoutBraces)),
            qPrintable(panes[i].join(u'|')));
    }
}

// A board whose SETTs are lost fails alone and stays checked, and the report says so;
// "Aplicar" again sends its SETT and nothing else, and it ends done.
void CommissionWindowLabTest::silentBoardFailsThenSucceedsAlone()
{
    QVERIFY(startAndSearch(3, {{1, u"setc-skip=3"_s}}));
    CommissionDialog *dialog = openWindow();
    QVERIFY(dialog);
    m_firstAddress = targetIp(0);
    press("buttonNumber");
    QVERIFY(runToTheEnd());
    QCOMPARE(column(CommissionTable::State),
             (QStringList{u"Concluído"_s, u"Sem confirmação"_s, u"Concluído"_s}));
    QCOMPARE(dialog->table().checkedRows(), QList<int>{1});
    // The pane tells the failed row's result, the step it ended, and its journal entry.
    in<QTableView>("tableBoards")->setCurrentIndex(dialog->table().index(1, CommissionTable::Mac));
    const QStringList pane = in<QPlainTextEdit>("textDetails")->toPlainText().split(u'\n');
    QCOMPARE(pane.value(0), u"IP: %1 → %2"_s.arg(FactoryIp, targetIp(1)));
    QCOMPARE(pane.mid(pane.size() - 3, 2),
             (QStringList{u"Sem confirmação"_s, u"Etapa: Gravando"_s}));
    QVERIFY2(pane.constLast().startsWith(u"Diário (gravação): "_s), qPrintable(pane.join(u'|')));
    QCOMPARE(in<QLabel>("labelSummary")->text(),
             u"Concluídos: 2, sem alterações: 0, com falha: 1, não encontrados: 0"_s);

    // The report, as CSV and as PDF: a row per board with its result, and the totals.
    m_savePath = m_dir.filePath(u"relatorio.csv"_s);
    press("buttonReport");
    QFile csv(m_savePath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(u"Tag;Local;MAC;IP;Máscara;Gateway;Versão;Resultado;Detalhe;Hora"_s));
    QVERIFY2(lines[2].startsWith(u";;%1;%2;"_s.arg(mac(1), FactoryIp)), qPrintable(lines[2]));
    QVERIFY(lines[2].contains(u";Sem confirmação;"_s));
    QVERIFY(lines[3].startsWith(u";;%1;%2;"_s.arg(mac(2), targetIp(2))));
    m_savePath = m_dir.filePath(u"relatorio.pdf"_s);
    press("buttonReport");
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, m_savePath, u"-"_s});
    QVERIFY(text.waitForFinished(20000));
    QCOMPARE(text.exitCode(), 0);
    // The typesetter joins "fi" into one glyph; compatibility normalization splits it.
    const QString pdf =
        QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    QVERIFY2(pdf.contains(u"Relatório de comissionamento"_s), qPrintable(pdf));
    QVERIFY(pdf.contains(u"Computador: "_s + QSysInfo::machineHostName()));
    for (const char *header :
         {"Tag", "Local", "MAC", "IP", "Máscara", "Gateway", "Versão", "Resultado"})
        QVERIFY(pdf.contains(QString::fromUtf8(header)));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(pdf.contains(mac(i)), qPrintable(mac(i)));
    QVERIFY(pdf.contains(targetIp(0)));
    QVERIFY2(pdf.contains(u"Sem confirmação"_s), qPrintable(pdf));
    QVERIFY(pdf.contains(u"Vorlanes: 3; concluídos: 2, sem alterações: 0, com falha: 1"_s));
    QCOMPARE(m_services->infos, QStringList());

    const qsizetype from = m_sim.lines().size();
    QVERIFY(runToTheEnd());
    QCOMPARE(column(CommissionTable::State),
             (QStringList{u"Concluído"_s, u"Concluído"_s, u"Concluído"_s}));
    QCOMPARE(dialog->table().checkedRows(), QList<int>());
    QTest::qWait(300);
    const QList<SimLine> setts = linesFrom(from, u"recv"_s, u"SETT"_s);
    // Every board hears the broadcast SETT; it carries the silent board's record alone.
    QVERIFY(!setts.isEmpty());
    const QByteArray sent = BoardSimProcess::bytes(setts.first());
    for (const SimLine &line : setts)
        QCOMPARE(BoardSimProcess::bytes(line), sent);
    QCOMPARE(linesFrom(from, u"adopt"_s).size(), 1);
    QCOMPARE(linesFrom(from, u"adopt"_s).first().value(u"board").toString(), boardIp(1));
    QVERIFY(linesFrom(from, u"recv"_s, u"FIRS"_s).isEmpty());
}

// While a run goes on, "Fechar", Escape and the close box are refused with the information;
// "Parar" ends the rows not started as "Parado", and the window closes afterwards.
void CommissionWindowLabTest::stopAndCloseDuringARun()
{
    QVERIFY(startAndSearch(2));
    CommissionDialog *dialog = openWindow();
    QVERIFY(dialog);
    m_firstAddress = targetIp(0);
    press("buttonNumber");
    QSignalSpy finished(&dialog->controller(), &CommissionController::finished);
    press("buttonApply");
    QVERIFY(dialog->controller().isRunning());
    QVERIFY(!in<QPushButton>("buttonApply")->isEnabled());
    QVERIFY(in<QPushButton>("buttonStop")->isEnabled());
    // The rows take no edits meanwhile.
    CommissionTable &table = dialog->table();
    QVERIFY(
        !table.setData(table.index(0, CommissionTable::Check), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!(table.flags(table.index(0, CommissionTable::Tag)) & Qt::ItemIsEditable));
    const QString wait = u"Aguarde o fim da operação ou use Parar."_s;
    press("buttonClose");
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->close());
    QCOMPARE(m_services->infos, QStringList(3, wait));
    QVERIFY(dialog->isVisible());
    const qsizetype from = m_sim.lines().size();
    // Stopped before the event loop ran: no board had started.
    alerts.clear();
    QAccessible::installUpdateHandler(recordAlert);
    press("buttonStop");
    QVERIFY(finished.wait(20000));
    QAccessible::installUpdateHandler(nullptr);
    // The summary is announced.
    const QString summary =
        u"Concluídos: 0, sem alterações: 0, com falha: 0, não encontrados: 0, parados: 2"_s;
    QCOMPARE(in<QLabel>("labelSummary")->text(), summary);
    QCOMPARE(alerts, (QList<std::pair<QObject *, QString>>{{in<QLabel>("labelSummary"), summary}}));
    QCOMPARE(column(CommissionTable::State), QStringList(2, u"Parado"_s));
    QCOMPARE(dialog->table().checkedRows(), (QList<int>{0, 1}));
    QTest::qWait(300);
    QVERIFY(linesFrom(from, u"recv"_s, u"SETT"_s).isEmpty());
    QVERIFY(in<QPushButton>("buttonApply")->isEnabled());
    QVERIFY(dialog->close());
    QTRY_VERIFY(!m_window->commissioning().dialog());
    QCOMPARE(m_services->infos.size(), 3);
}

// "Firmware..." gives every checked row the file; while it streams to three boards at once
// the rows show their steps and progress, and a 100 ms timer never waits more than 300 ms.
void CommissionWindowLabTest::firmwareToEveryBoardKeepsTheWindowAnswering()
{
    QVERIFY(startAndSearch(3, {{0, u"reboot=0.5"_s}, {1, u"reboot=0.5"_s}, {2, u"reboot=0.5"_s}}));
    CommissionDialog *dialog = openWindow();
    QVERIFY(dialog);
    QFile firmware(m_dir.filePath(u"vorlane.bin"_s));
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    QByteArray bytes;
    for (int i = 0; i < 4000; ++i)
        bytes.append(static_cast<char>(i * 13));
    firmware.write(bytes);
    firmware.close();
    m_openPath = firmware.fileName();
    m_firstAddress = targetIp(0);
    press("buttonNumber");
    dialog->table().setChecked(2, false);
    press("buttonFirmware");
    dialog->table().setChecked(2, true);
    QCOMPARE(column(CommissionTable::Firmware),
             (QStringList{u"vorlane.bin"_s, u"vorlane.bin"_s, {}}));
    press("buttonVerify");
    QCOMPARE(column(CommissionTable::State),
             (QStringList{u"2 alterações"_s, u"2 alterações"_s, u"1 alteração"_s}));
    dialog->table().setFileOfChecked(CommissionTable::Firmware, firmware.fileName());

    // The state's progress, and the gaps between a timer's ticks, while the run goes on.
    QSet<int> streamed;
    QSet<QString> steps;
    connect(&dialog->table(), &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &from, const QModelIndex &) {
                steps.insert(from.sibling(from.row(), CommissionTable::State).data().toString());
                if (from.sibling(from.row(), CommissionTable::State)
                        .data(CommissionTable::ProgressRole)
                        .isValid())
                    streamed.insert(from.row());
            });
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(100);
    connect(&ticks, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QSignalSpy finished(&dialog->controller(), &CommissionController::finished);
    clock.start();
    ticks.start();
    press("buttonApply");
    QVERIFY(finished.wait(60000));
    ticks.stop();
    QCOMPARE(column(CommissionTable::State), QStringList(3, u"Concluído"_s));
    QCOMPARE(streamed, (QSet<int>{0, 1, 2}));
    // The rows went through every step.
    for (const QString &step :
         {u"Gravando"_s, u"Verificando"_s, u"Enviando firmware"_s, u"Aguardando reinício"_s})
        QVERIFY2(steps.contains(step), qPrintable(step));
    qInfo("longest wait between ticks: %lld ms over %lld ms", longest, clock.elapsed());
    QVERIFY2(longest <= 300, qPrintable(u"a tick waited %1 ms"_s.arg(longest)));
    QVERIFY(clock.elapsed() > 2000); // the streams did take their time
    const QList<SimLine> complete = m_sim.linesWhere(BoardSimProcess::match(u"fw-complete"_s));
    QCOMPARE(complete.size(), 3);
}

// An imported plan's rows are checked and filled; its columns the table does not show are
// applied and exported again.
void CommissionWindowLabTest::importedPlanIsAppliedAndExportedAgain()
{
    QVERIFY(startAndSearch(3));
    CommissionDialog *dialog = openWindow();
    QVERIFY(dialog);
    QFile plan(m_dir.filePath(u"plano.csv"_s));
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write(u"MAC;Tag;IP;Port;FirmwareVersion\r\n%1;TQ-1;%2;5001;\r\n%3;TQ-3;%4;5003;\r\n"_s
                   .arg(mac(0), targetIp(0), mac(2), targetIp(2))
                   .toUtf8());
    plan.close();
    m_openPath = plan.fileName();
    press("buttonImportPlan");
    QCOMPARE(dialog->table().checkedRows(), (QList<int>{0, 2}));
    QCOMPARE(column(CommissionTable::Tag), (QStringList{u"TQ-1"_s, {}, u"TQ-3"_s}));
    QCOMPARE(column(CommissionTable::NewIp), (QStringList{targetIp(0), {}, targetIp(2)}));
    QVERIFY(runToTheEnd());
    QCOMPARE(column(CommissionTable::State), (QStringList{u"Concluído"_s, {}, u"Concluído"_s}));
    QCOMPARE(dialog->table().row(0).board.record.u16(BoardConfig::Field::Port), 5001);
    QCOMPARE(dialog->table().row(2).board.record.u16(BoardConfig::Field::Port), 5003);

    m_savePath = m_dir.filePath(u"again.csv"_s);
    press("buttonExportPlan");
    QFile again(m_savePath);
    QVERIFY(again.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(again.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY(
        lines[0].endsWith(u"MAC;Tag;Local;IP;Subnet;GW;Template;Firmware;Port;FirmwareVersion"_s));
    QVERIFY2(lines[1].startsWith(u"%1;TQ-1;;%2;"_s.arg(mac(0), targetIp(0))), qPrintable(lines[1]));
    QVERIFY(lines[1].endsWith(u";5001;"_s));
    QVERIFY(lines[2].endsWith(u";;"_s));
    QVERIFY(lines[3].endsWith(u";5003;"_s));
    QCOMPARE(m_services->infos, QStringList());

    // A firmware beside the plan is named from the plan's folder; a plan saved in another
    // folder keeps its full path, and the window says so once.
    const auto saved = [this] {
        QFile file(m_savePath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QFile firmware(m_dir.filePath(u"fw.bin"_s));
    QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.write("abc") == 3);
    firmware.close();
    dialog->table().setFile(0, CommissionTable::Firmware, firmware.fileName());
    press("buttonExportPlan");
    QVERIFY2(saved().contains(u";fw.bin;5001;"_s), qPrintable(saved()));
    QCOMPARE(m_services->infos, QStringList());
    QVERIFY(QDir(m_dir.path()).mkpath(u"outra"_s));
    m_savePath = m_dir.filePath(u"outra/plano.csv"_s);
    press("buttonExportPlan");
    QVERIFY2(saved().contains(u";%1;5001;"_s.arg(firmware.fileName())), qPrintable(saved()));
    QCOMPARE(m_services->infos.size(), 1);
    const QString outside = u"\nFirmware %1 (%2): o arquivo fica fora da pasta do plano\n"_s.arg(
        firmware.fileName(), dialog->table().row(0).board.key);
    QVERIFY2(m_services->infos[0].contains(outside), qPrintable(m_services->infos[0]));
}

// Tab goes through the window as drawn; Space toggles the current row's check, F2 edits a
// cell, Enter on a file cell asks for its file; every control has a name.
void CommissionWindowLabTest::keyboardAlone()
{
    QVERIFY(startAndSearch(2));
    CommissionDialog *dialog = openWindow();
    QVERIFY(dialog);
    auto *view = in<QTableView>("tableBoards");
    QStringList order;
    QWidget *widget = view;
    view->setFocus();
    for (int i = 0; i < 12; ++i) {
        order << widget->objectName();
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus))
            widget = widget->nextInFocusChain();
    }
    QCOMPARE(order, (QStringList{u"tableBoards"_s, u"textDetails"_s, u"buttonImportPlan"_s,
                                 u"buttonExportPlan"_s, u"buttonNumber"_s, u"buttonTemplate"_s,
                                 u"buttonFirmware"_s, u"buttonVerify"_s, u"buttonApply"_s,
                                 u"buttonStop"_s, u"buttonReport"_s, u"buttonClose"_s}));
    for (int c = 0; c < CommissionTable::ColumnCount; ++c)
        QVERIFY(!view->model()
                     ->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole)
                     .toString()
                     .isEmpty());

    view->setFocus();
    view->setCurrentIndex(dialog->table().index(1, CommissionTable::Tag));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(dialog->table().checkedRows(), QList<int>{0});
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(dialog->table().checkedRows(), (QList<int>{0, 1}));
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, u"TQ-9"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits once the editor has had the key.
    QTRY_COMPARE(dialog->table().row(1).tag, u"TQ-9"_s);
    // The address cells take digits and dots only, as the address boxes do.
    view->setCurrentIndex(dialog->table().index(1, CommissionTable::NewIp));
    QTest::keyClick(view, Qt::Key_F2);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, u"10.a77.b0.9"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(dialog->table().row(1).newIp, u"10.77.0.9"_s);

    m_openPath = m_dir.filePath(u"modelo.json"_s);
    view->setCurrentIndex(dialog->table().index(0, CommissionTable::Template));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(column(CommissionTable::Template), (QStringList{u"modelo.json"_s, {}}));
    QCOMPARE(dialog->table().row(0).templatePath, m_openPath);
    // A double click on a file cell asks for its file too.
    m_openPath = m_dir.filePath(u"vorlane-2.2.bin"_s);
    const QRect cell = view->visualRect(dialog->table().index(1, CommissionTable::Firmware));
    // A double click as the platform delivers it: press, release, then the double click.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(cell.center()),
                      view->viewport()->mapToGlobal(QPointF(cell.center())), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &twice);
    QCOMPARE(column(CommissionTable::Firmware), (QStringList{{}, u"vorlane-2.2.bin"_s}));
}

// "Verificar contra o plano..." searches afresh through the main window's socket and gives
// every row its verdict: the checked rows against their cells, the others against the journal.
void CommissionWindowLabTest::auditShowsEachRowsVerdict()
{
    QVERIFY(startAndSearch(5));
    CommissionDialog *dialog = openWindow();
    QVERIFY(dialog);
    CommissionTable &table = dialog->table();
    QVERIFY(table.setData(table.index(1, CommissionTable::NewIp), targetIp(1)));
    QVERIFY(table.setData(table.index(3, CommissionTable::Tag), u"Bomba 4"_s));
    table.setChecked(2, false);
    table.setChecked(4, false);
    // The journal saw board 2 take port 4010.
    const JournalLocation location{true, m_dir.filePath(u"audit.sqlite"_s), {}};
    dialog->audit().setJournal(location);
    JournalEntry entry = JournalEntry::create(JournalEntry::Write);
    BoardConfig sent = table.row(2).board.record;
    sent.setU16(BoardConfig::Field::Port, 4010);
    entry.setRecords(table.row(2).board.record, sent);
    {
        LocalJournal journal(location.path);
        QVERIFY(journal.open());
        QVERIFY(journal.recordIntent(entry));
        QVERIFY(journal.complete(entry.id, {u"Gravação completa"_s, true, {}}));
    }
    // Board 0 has gone since the list was made.
    QVERIFY(m_sim.stop());
    QStringList arguments{u"--defaults"_s, u"ip="_s + FactoryIp};
    for (int i = 1; i < 5; ++i)
        arguments << u"--board"_s << boardIp(i);
    QVERIFY2(m_sim.start(arguments), qPrintable(m_sim.errorString()));

    QSignalSpy finished(&dialog->audit(), &TableAudit::finished);
    press("buttonAudit");
    QVERIFY(dialog->audit().isRunning());
    QVERIFY(!in<QPushButton>("buttonApply")->isEnabled());
    QVERIFY(finished.wait(5000));
    QCOMPARE(m_window->session().operationState.value(), OperationState::Idle);
    QCOMPARE(column(CommissionTable::State),
             (QStringList{u"Ausente"_s, u"Diferente"_s, u"Diferente"_s, u"Conforme"_s,
                          u"Desconhecido"_s}));
    for (int r = 0; r < 5; ++r)
        QCOMPARE(table.index(r, CommissionTable::State).data(CommissionTable::WarningRole).toBool(),
                 r != 3);
    auto *view = in<QTableView>("tableBoards");
    const auto pane = [&](int row) {
        view->setCurrentIndex(table.index(row, CommissionTable::Tag));
        return in<QPlainTextEdit>("textDetails")->toPlainText().split(u'\n');
    };
    QCOMPARE(pane(1).value(0), u"IP: %1 → %2"_s.arg(targetIp(1), FactoryIp));
    QCOMPARE(pane(2).value(0), u"Port: 4010 → 4001"_s);
    QCOMPARE(in<QLabel>("labelSummary")->text(),
             u"Conformes: 1, diferentes: 2, ausentes: 1, desconhecidos: 1"_s);
    QVERIFY(in<QPushButton>("buttonApply")->isEnabled());
    // Only the search went out.
    for (const SimLine &line : m_sim.linesWhere(BoardSimProcess::match(u"recv"_s)))
        QCOMPARE(line.value(u"tag").toString(), u"FIND"_s);
}

QTEST_MAIN(CommissionWindowLabTest)
#include "tst_commissionwindow_lab.moc"
