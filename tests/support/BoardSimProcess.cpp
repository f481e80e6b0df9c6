/*
 * Runs an external board simulator, named by LAB_BOARD_SIM, either directly or inside a lab
 * network namespace through nsenter, and reads the JSON-lines log that it writes into a temporary
 * directory. start clears earlier results, launches the program with its own log options and polls
 * the log until a "ready" event shows, the process exits or the time runs out. readLog reads only
 * the bytes added since its last call and keeps an unfinished last line for the next call; lines,
 * linesWhere, waitForLog and waitForCount all read first, while indexOf searches only what was
 * read already. The waiting loops alternate reads with short nested event loops, so the caller's
 * timers and sockets keep running. stop terminates, then kills, and reports anything but a normal
 * exit with code 0.
 */
#include "BoardSimProcess.h"

#include "LabGuard.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

namespace vorlane::test {
namespace {

constexpr int PollMs = 2;

// Lets the caller's events run for a short while.
void letEventsRun()
{
    // The nested loop lets the caller's timers and sockets work while a wait polls the log, and
    // quits after PollMs.
    QEventLoop loop;
    QTimer::singleShot(PollMs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// A failed stop cannot be reported from a destructor, so it is only logged as a warning.
BoardSimProcess::~BoardSimProcess()
{
    if (!stop())
        qWarning("board simulator: %s", qPrintable(m_error));
}

QString BoardSimProcess::program()
{
    return qEnvironmentVariable("LAB_BOARD_SIM");
}

QStringList BoardSimProcess::labBoardIps()
{
    return qEnvironmentVariable("LAB_BOARD_IPS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString BoardSimProcess::defaultMac(const QString &address)
{
    QStringList parts{QStringLiteral("02"), QStringLiteral("00")};
    for (const QString &octet : address.split(QLatin1Char('.')))
        parts << QStringLiteral("%1").arg(octet.toInt(), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

QString BoardSimProcess::netBoardIp(int net, int i)
{
    // QList::value returns an empty string for an index past the list.
    return netBoardIps(net).value(i);
}

QString BoardSimProcess::labBoardIp(int i)
{
    return labBoardIps().value(i);
}

QString BoardSimProcess::labBoardMac(int i)
{
    return defaultMac(labBoardIp(i));
}

// An item "i" becomes "--board" and lab IP number i; "i:rest" appends a comma and rest to that IP.
// Without a colon, left(-1) yields the whole item.
QStringList BoardSimProcess::labBoardArguments(const QStringList &items)
{
    QStringList arguments;
    for (const QString &item : items) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        QString setup = labBoardIp(item.left(colon).toInt());
        if (colon >= 0)
            setup += QLatin1Char(',') + item.mid(colon + 1);
        arguments << QStringLiteral("--board") << setup;
    }
    return arguments;
}

QStringList BoardSimProcess::netBoardIps(int net)
{
    return qEnvironmentVariable(qPrintable(QStringLiteral("LAB_NET%1_IPS").arg(net)))
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString BoardSimProcess::logPath() const
{
    return m_dir.filePath(QStringLiteral("sim.jsonl"));
}

bool BoardSimProcess::start(const QStringList &arguments, int timeoutMs)
{
    // A simulator still running from an earlier start is stopped first, and a failed stop there is
    // only logged.
    if (!stop())
        qWarning("board simulator: %s", qPrintable(m_error));
    m_lines.clear();
    m_partial.clear();
    m_logOffset = 0;
    m_error.clear();
    if (program().isEmpty()) {
        m_error = QStringLiteral("LAB_BOARD_SIM is not set: run the test through CTest");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory: %1").arg(m_dir.errorString());
        return false;
    }
    // The old log is removed before the launch, so a "ready" line from a previous run cannot
    // satisfy the wait.
    QFile::remove(logPath());
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList own{QStringLiteral("--log"), logPath(), QStringLiteral("--quiet")};
    if (m_network > 0 && !boardNamespacesReachable()) {
        m_error = QStringLiteral("no board namespace on this system (see LabGuard.h)");
        return false;
    }
    if (m_network > 0) {
        const QString pid =
            qEnvironmentVariable(qPrintable(QStringLiteral("LAB_NET%1_PID").arg(m_network)));
        // nsenter joins the network namespace of the process given by LAB_NET<n>_PID, and the
        // simulator is told its net number with --lab-net.
        m_process.start(QStringLiteral("nsenter"),
                        QStringList{QStringLiteral("-t"), pid, QStringLiteral("-n"),
                                    QStringLiteral("--"), program(), QStringLiteral("--lab-net"),
                                    QString::number(m_network)} +
                            arguments + own);
    } else {
        m_process.start(program(), arguments + own);
    }
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(program(), m_process.errorString());
        return false;
    }
    // m_started is set only after the process has started, so stop does nothing for the earlier
    // failures.
    m_started = true;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        readLog();
        if (indexOf(match(QStringLiteral("ready")), 0) >= 0)
            return true;
        if (m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the simulator exited with status %1 before it was ready "
                                     "(its messages are on standard error)")
                          .arg(m_process.exitCode());
            return false;
        }
        letEventsRun();
    }
    // The timeout message replaces any error that this stop records.
    stop();
    m_error = QStringLiteral("the simulator was not ready within %1 ms").arg(timeoutMs);
    return false;
}

bool BoardSimProcess::stop()
{
    if (!m_started)
        return true;
    // m_started is cleared first, so a second stop returns true without touching the process
    // again.
    m_started = false;
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    // A last read picks up lines the process wrote before it exited.
    readLog();
    if (m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0)
        return true;
    m_error = m_process.exitStatus() == QProcess::CrashExit
                  ? QStringLiteral("the simulator crashed")
                  : QStringLiteral("the simulator exited with status %1 (see its messages on "
                                   "standard error)")
                        .arg(m_process.exitCode());
    return false;
}

// The file is reopened on each call and read from m_logOffset; a missing file or one that has not
// grown leaves everything as it was. Bytes after the last newline stay in m_partial: for "a\nb",
// "a" is parsed and "b" waits for the rest of its line.
void BoardSimProcess::readLog()
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() <= m_logOffset)
        return;
    file.seek(m_logOffset);
    const QByteArray data = file.readAll();
    m_logOffset += data.size();
    m_partial += data;
    qsizetype start = 0;
    for (qsizetype end = m_partial.indexOf('\n'); end >= 0;
         start = end + 1, end = m_partial.indexOf('\n', start)) {
        const QByteArray text = m_partial.sliced(start, end - start);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (document.isObject())
            m_lines.append(document.object());
        else
            qWarning("board simulator: unreadable log line: %s", text.constData());
    }
    m_partial.remove(0, start);
}

const QList<SimLine> &BoardSimProcess::lines()
{
    readLog();
    return m_lines;
}

QList<SimLine> BoardSimProcess::linesWhere(const SimPredicate &predicate)
{
    QList<SimLine> out;
    for (const SimLine &line : lines()) {
        if (predicate(line))
            out.append(line);
    }
    return out;
}

// A negative from counts as 0; the result is -1 when no line read so far matches.
qsizetype BoardSimProcess::indexOf(const SimPredicate &predicate, qsizetype from) const
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < m_lines.size(); ++i) {
        if (predicate(m_lines[i]))
            return i;
    }
    return -1;
}

std::optional<SimLine> BoardSimProcess::waitForLog(const SimPredicate &predicate, int timeoutMs,
                                                   qsizetype from)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The log is read and searched once more before the deadline is checked, so a timeout of 0
    // still looks once.
    for (;;) {
        readLog();
        const qsizetype found = indexOf(predicate, from);
        if (found >= 0)
            return m_lines[found];
        if (deadline.hasExpired())
            return std::nullopt;
        letEventsRun();
    }
}

bool BoardSimProcess::waitForCount(const SimPredicate &predicate, qsizetype count, int timeoutMs,
                                   qsizetype from)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readLog();
        qsizetype matches = 0;
        // Matches are counted again from `from` on every pass, over all lines read so far.
        for (qsizetype i = std::max<qsizetype>(from, 0); i < m_lines.size(); ++i)
            matches += predicate(m_lines[i]) ? 1 : 0;
        if (matches >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        letEventsRun();
    }
}

SimPredicate BoardSimProcess::match(const QString &event, const QString &tag, const QString &board,
                                    const QString &transport)
{
    // The predicate captures its arguments by value and outlives them; an empty argument matches
    // any value of its key.
    return [=](const SimLine &line) {
        const auto is = [&line](const char *key, const QString &want) {
            return want.isEmpty() || line.value(QLatin1String(key)).toString() == want;
        };
        return is("event", event) && is("tag", tag) && is("board", board) &&
               is("transport", transport);
    };
}

QByteArray BoardSimProcess::bytes(const SimLine &line)
{
    // The line's "hex" field is decoded to bytes; a line without it gives an empty array.
    return QByteArray::fromHex(line.value(QLatin1String("hex")).toString().toLatin1());
}

} // namespace vorlane::test
