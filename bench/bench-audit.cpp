// bench-audit: how long `vorlane audit` keeps a technician waiting on a large plant.
//
//     tools/lab/lab-run --board-ns 1=1000 -- build/default/bench/bench-audit [--runs N]
//
// The simulator gives the namespace's first 1000 addresses a board each. Every run is the real
// vorlane binary, timed from its start to its exit: once with a plan naming every board (each
// row with its Port, one board in ten expected on another, so that differences are worked
// out too), once without a plan against a journal holding a verified write of every board.
// Each must exit 9 with 1000 boards in its JSON, 900 of them "Conforme" and 100 "Diferente".
// Goal: at most the search's own wait (--wait 1000) plus one second. It prints every run and
// the medians against the goal, and exits 0 when both medians meet it.

#include "BoardSimProcess.h"
#include "journal/LocalJournal.h"
#include "protocol/ConfigLink.h"
#include "protocol/Messages.h"
#include "protocol/SessionState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace vorlane;
using vorlane::test::BoardSimProcess;

namespace {

constexpr int Boards = 1000;
constexpr int WaitMs = 1000;
constexpr double GoalMs = WaitMs + 1000.0;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The port each board should have: one in ten expected on another than the 4001 it reports.
int expectedPort(int i)
{
    return i % 10 == 0 ? 4100 : 4001;
}

bool writePlan(const QString &path)
{
    const QStringList ips = BoardSimProcess::netBoardIps(1);
    QByteArray plan = "MAC;Tag;Port\n";
    for (int i = 0; i < Boards; ++i)
        plan += QStringLiteral("%1;B%2;%3\n")
                    .arg(BoardSimProcess::defaultMac(ips[i]))
                    .arg(i)
                    .arg(expectedPort(i))
                    .toUtf8();
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(plan) == plan.size();
}

// The records the boards report, by MAC: one search through a link of this program's own,
// closed again before the binary needs the port.
QHash<QString, BoardConfig> searchBoards()
{
    QHash<QString, BoardConfig> found;
    SessionState session;
    ConfigLink link(session);
    if (!link.bindUdp())
        return found;
    session.operationState = OperationState::Searching;
    QObject::connect(&link, &ConfigLink::searchReply, &link,
                     [&](const BoardConfig &record, const ReplyOrigin &) {
                         found.insert(record.macText(), record);
                     });
    link.broadcast(findRequest());
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    return found;
}

// A verified write of every board into the journal: the record it reports with the port it
// should have.
bool writeJournal(const QString &path, const QHash<QString, BoardConfig> &found)
{
    const QStringList ips = BoardSimProcess::netBoardIps(1);
    LocalJournal journal(path);
    if (!journal.open())
        return false;
    QList<JournalEntry> entries;
    for (int i = 0; i < Boards; ++i) {
        const QString mac = BoardSimProcess::defaultMac(ips[i]);
        if (!found.contains(mac)) {
            std::fprintf(stderr, "board %s did not answer the search\n", qPrintable(ips[i]));
            return false;
        }
        const BoardConfig before = found.value(mac);
        BoardConfig sent = before;
        sent.setU16(BoardConfig::Field::Port, quint16(expectedPort(i)));
        JournalEntry entry = JournalEntry::create(JournalEntry::Write);
        entry.setRecords(before, sent);
        entries << entry;
    }
    if (!journal.recordIntents(entries))
        return false;
    for (const JournalEntry &entry : std::as_const(entries)) {
        if (!journal.complete(entry.id, {QStringLiteral("Concluído"), true, {}}))
            return false;
    }
    return true;
}

// One audit, from the binary's start to its exit, in milliseconds; -1 on a wrong result.
double runAudit(const QStringList &arguments, const QString &journal)
{
    QProcess vorlane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORLANE_JOURNAL"), journal);
    environment.remove(QStringLiteral("VORLANE_TEAM_JOURNAL"));
    vorlane.setProcessEnvironment(environment);
    QElapsedTimer wall;
    wall.start();
    vorlane.start(QStringLiteral(VORLANE_CLI_PATH),
                  QStringList{QStringLiteral("audit"), QStringLiteral("--json"),
                              QStringLiteral("--wait"), QString::number(WaitMs)} +
                      arguments);
    if (!vorlane.waitForFinished(120000) || vorlane.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "vorlane audit did not end\n");
        return -1;
    }
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    const QJsonArray boards = QJsonDocument::fromJson(vorlane.readAllStandardOutput())
                                  .object()
                                  .value(QStringLiteral("boards"))
                                  .toArray();
    qsizetype conforming = 0, different = 0;
    for (const QJsonValue &board : boards) {
        const QString verdict = board.toObject().value(QStringLiteral("verdict")).toString();
        conforming += verdict == QStringLiteral("Conforme") ? 1 : 0;
        different += verdict == QStringLiteral("Diferente") ? 1 : 0;
    }
    if (vorlane.exitCode() != 9 || boards.size() != Boards || conforming != Boards - Boards / 10 ||
        different != Boards / 10) {
        std::fprintf(stderr,
                     "vorlane audit: status %d, %lld boards, %lld conforming, %lld different\n%s\n",
                     vorlane.exitCode(), static_cast<long long>(boards.size()),
                     static_cast<long long>(conforming), static_cast<long long>(different),
                     vorlane.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("LAB_BOARD_SIM"))
        qputenv("LAB_BOARD_SIM", VORLANE_BOARD_SIM_PATH);
    const QStringList args = app.arguments();
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt > 0 ? args.value(runsAt + 1).toInt() : 3;
    const QStringList ips = BoardSimProcess::netBoardIps(1);
    if (runs < 1 || ips.size() < Boards) {
        std::fprintf(stderr, "run with tools/lab/lab-run --board-ns 1=%d [--runs N]\n", Boards);
        return 2;
    }
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("plano.csv"));
    const QString journal = dir.filePath(QStringLiteral("journal.sqlite"));
    const QString empty = dir.filePath(QStringLiteral("empty.sqlite"));
    BoardSimProcess sim;
    sim.setNetwork(1);
    QStringList simArguments{QStringLiteral("--quiet")};
    for (int i = 0; i < Boards; ++i)
        simArguments << QStringLiteral("--board") << ips[i];
    if (!sim.start(simArguments, 60000)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    if (!writePlan(plan) || !writeJournal(journal, searchBoards())) {
        std::fprintf(stderr, "could not write the plan or the journal\n");
        return 1;
    }

    struct Form
    {
        const char *name;
        QStringList arguments;
        QString journal;
        QList<double> walls;
    };
    QList<Form> forms{{"plan", {plan}, empty, {}}, {"journal", {}, journal, {}}};
    for (int run = 0; run < runs; ++run) {
        for (Form &form : forms) {
            const double ms = runAudit(form.arguments, form.journal);
            if (ms < 0)
                return 1;
            form.walls << ms;
            std::printf("%-8s run %d: %7.0f ms\n", form.name, run + 1, ms);
            std::fflush(stdout);
        }
    }
    bool met = true;
    for (const Form &form : std::as_const(forms)) {
        const double m = median(form.walls);
        met = met && m <= GoalMs;
        std::printf("%-8s %d boards: median %.0f ms, goal at most %.0f ms (--wait %d + 1000)\n",
                    form.name, Boards, m, GoalMs, WaitMs);
    }
    return met ? 0 : 1;
}
