#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace vorlane::test {

using SimLine = QJsonObject;
using SimPredicate = std::function<bool(const SimLine &)>;

// Runs the board simulator (vorlane-board-sim, see its --help) for a lab test.
//
//     VORLANE_REQUIRE_LAB();
//     BoardSimProcess sim;
//     QVERIFY2(sim.start({"--lab-boards", "3", "--board", "10.77.0.12,fault=twice"}),
//              qPrintable(sim.errorString()));
//     ... let the code under test send FIND ...
//     const auto line = sim.waitForLog(BoardSimProcess::match("recv", "FIND"));
//     QVERIFY(line);
//     QCOMPARE(BoardSimProcess::bytes(*line), QByteArray("FIND"));
//
// start() adds "--log FILE --quiet" (the file is in a temporary directory of its own) and
// returns once every board's sockets are bound. The log is read as it grows: each line is
// one JSON object with at least "event" and "t_us" (steady clock, microseconds); a board's
// lines also have "board" (its address), "transport", and for messages "tag", "len" and
// "hex". Waiting lets the caller's events run (sockets, timers), so the code under test
// keeps working while the test waits. The destructor stops the simulator.
class BoardSimProcess
{
public:
    BoardSimProcess() = default;
    ~BoardSimProcess();
    BoardSimProcess(const BoardSimProcess &) = delete;
    BoardSimProcess &operator=(const BoardSimProcess &) = delete;

    // The simulator executable: env LAB_BOARD_SIM (CMake sets it for every lab test).
    static QString program();
    // The lab's board addresses, LAB_BOARD_IPS: 10.77.0.11 upward.
    static QStringList labBoardIps();
    // The board addresses of lab network net's board namespace (lab-run --board-ns NET=N),
    // LAB_NET<NET>_IPS.
    static QStringList netBoardIps(int net);
    // Board i's address on lab network net.
    static QString netBoardIp(int net, int i);
    // The MAC the simulator gives a board by default: 02:00 and its IPv4 address.
    static QString defaultMac(const QString &address);
    // The lab's board i's address, and the MAC the simulator gives it by default.
    static QString labBoardIp(int i);
    static QString labBoardMac(int i);
    // "--board" arguments for the lab's boards from "index[:options]" items, e.g.
    // {"0:delay=80", "1"}.
    static QStringList labBoardArguments(const QStringList &items);

    // Runs the next start() in lab network net's board namespace (through nsenter, with
    // --lab-net net, so --lab-boards takes that network's addresses); 0 for the lab itself.
    void setNetwork(int net) { m_network = net; }

    // Starts the simulator with these arguments and waits until it is ready. False, with
    // errorString(), when it could not start, exited or was not ready in time.
    bool start(const QStringList &arguments, int timeoutMs = 10000);
    // Ends the simulator and reads its last lines. True when it ended cleanly: exit status
    // 0 after the stop, so no crash and no sanitizer report (or it was never started).
    // The destructor stops it too, and warns when it did not end cleanly.
    bool stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString errorString() const { return m_error; }
    // The temporary directory of this run, e.g. for --firmware-dir.
    QString workDir() const { return m_dir.path(); }
    QString logPath() const;

    // Every log line written so far.
    const QList<SimLine> &lines();
    QList<SimLine> linesWhere(const SimPredicate &predicate);
    // Waits up to timeoutMs for a line matching predicate, among the lines from index `from`
    // on (lines().size() taken before an action skips what came earlier). Returns the first
    // such line, or nullopt after the time-out.
    std::optional<SimLine> waitForLog(const SimPredicate &predicate, int timeoutMs = 5000,
                                      qsizetype from = 0);
    // Waits until at least count lines (from index `from` on) match. False after the time-out.
    bool waitForCount(const SimPredicate &predicate, qsizetype count, int timeoutMs = 5000,
                      qsizetype from = 0);

    // Lines with this event, and when given, this tag, board address and transport.
    static SimPredicate match(const QString &event, const QString &tag = {},
                              const QString &board = {}, const QString &transport = {});
    // The bytes of a line's "hex".
    static QByteArray bytes(const SimLine &line);

private:
    void readLog();
    qsizetype indexOf(const SimPredicate &predicate, qsizetype from) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    qint64 m_logOffset = 0;
    QByteArray m_partial;
    QList<SimLine> m_lines;
    QString m_error;
    bool m_started = false;
    int m_network = 0;
};

} // namespace vorlane::test
