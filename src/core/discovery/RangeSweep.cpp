#include "RangeSweep.h"

#include "protocol/OperationState.h"
#include "protocol/ReplyRecognizer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace vorlane {

// One address being asked: its connection and the time it has left.
struct RangeSweep::Probe
{
    QHostAddress address;
    QTcpSocket socket;
    QTimer deadline;
    // When the deadline falls, on the sweep's clock.
    qint64 deadlineAt = 0;
    QByteArray reply;
};

RangeSweep::RangeSweep(QObject *parent)
    : QObject(parent)
{}

RangeSweep::~RangeSweep()
{
    // Quietly: no signal goes out from a sweep being destroyed.
    m_running = false;
    for (const auto &probe : m_probes) {
        probe->deadline.disconnect(this);
        probe->socket.disconnect(this);
        probe->socket.abort();
    }
}

void RangeSweep::setSettings(const Settings &settings)
{
    m_settings = settings;
    m_settings.inFlight = std::clamp(m_settings.inFlight, 1, MaxInFlight);
    m_settings.connectTimeoutMs = std::max(m_settings.connectTimeoutMs, 1);
    m_settings.replyTimeoutMs = std::max(m_settings.replyTimeoutMs, 1);
}

bool RangeSweep::start(const QList<AddressRange> &ranges)
{
    if (m_running)
        return false;
    m_ranges = mergeRanges(ranges);
    m_total = static_cast<qint64>(addressCount(m_ranges));
    if (m_total == 0)
        return false;
    m_rangeIndex = 0;
    m_offset = 0;
    m_done = 0;
    m_running = true;
    m_clock.start();
    Q_EMIT started();
    Q_EMIT progress(0, m_total);
    m_firstRoundLeft = m_settings.inFlight;
    launchFirstRound();
    return true;
}

void RangeSweep::launchFirstRound()
{
    // Opening a connection can take milliseconds (under Wine, hundreds of them add up to more
    // than a connect time-out): the first round opens a slice at a time, with the event loop
    // between slices, so that no address's time runs out before its socket has been looked at.
    for (int i = 0; i < LaunchesPerPass && m_firstRoundLeft > 0 && m_running; ++i) {
        --m_firstRoundLeft;
        if (!launchNext(m_clock.elapsed()))
            m_firstRoundLeft = 0;
    }
    if (m_firstRoundLeft > 0 && m_running && !m_launchQueued) {
        m_launchQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_launchQueued = false;
            launchFirstRound();
        });
    }
}

void RangeSweep::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_firstRoundLeft = 0;
    for (auto &probe : m_probes)
        retire(std::move(probe));
    m_probes.clear();
    Q_EMIT finished(true);
}

void RangeSweep::retire(std::unique_ptr<Probe> probe)
{
    probe->deadline.stop();
    probe->deadline.disconnect(this);
    probe->socket.disconnect(this);
    probe->socket.abort();
    // Deleted once the event that brought us here has returned: it may be the socket's own.
    QTimer::singleShot(0, this, [gone = std::shared_ptr<Probe>(std::move(probe))] {});
}

bool RangeSweep::nextAddress(quint32 &address)
{
    while (m_rangeIndex < m_ranges.size()) {
        const AddressRange &range = m_ranges[m_rangeIndex];
        if (m_offset < range.size()) {
            address = quint32(range.first + m_offset++);
            return true;
        }
        ++m_rangeIndex;
        m_offset = 0;
    }
    return false;
}

bool RangeSweep::launchNext(qint64 startAt)
{
    quint32 address = 0;
    if (!nextAddress(address)) {
        if (m_probes.empty() && m_running) {
            m_running = false;
            Q_EMIT finished(false);
        }
        return false;
    }
    auto owned = std::make_unique<Probe>();
    Probe *probe = owned.get();
    probe->address = QHostAddress(address);
    m_probes.push_back(std::move(owned));
    probe->deadline.setSingleShot(true);
    // A coarse timer may fire 5 % late, and every late round would add up.
    probe->deadline.setTimerType(Qt::PreciseTimer);
    connect(&probe->deadline, &QTimer::timeout, this, [this, probe] { onDeadline(probe); });
    connect(&probe->socket, &QTcpSocket::connected, this, [this, probe] { onConnected(probe); });
    connect(&probe->socket, &QTcpSocket::readyRead, this, [this, probe] { onReadyRead(probe); });
    // Refused, unreachable, or closed by the board before a whole reply: nothing to wait for.
    connect(&probe->socket, &QTcpSocket::errorOccurred, this,
            [this, probe] { finishProbe(probe); });
    // Yet every address gets at least half the time-out, however late its start is handled.
    const qint64 now = m_clock.elapsed();
    restartDeadline(*probe, std::max(startAt, now - m_settings.connectTimeoutMs / 2),
                    m_settings.connectTimeoutMs);
    probe->socket.connectToHost(probe->address, m_settings.port);
    return true;
}

void RangeSweep::onDeadline(Probe *probe)
{
    // A busy event loop may hand out the deadline before the socket's own news: read what
    // has arrived, without waiting, before giving the address up.
    if (probe->socket.state() == QAbstractSocket::ConnectedState)
        probe->socket.waitForReadyRead(0); // a whole reply finishes it in onReadyRead
    finishProbe(probe, probe->deadlineAt);
}

void RangeSweep::onConnected(Probe *probe)
{
    restartDeadline(*probe, m_clock.elapsed(), m_settings.replyTimeoutMs);
    probe->socket.write(findRequest());
}

void RangeSweep::onReadyRead(Probe *probe)
{
    // A reply may arrive in several segments: collect up to one whole message.
    probe->reply.append(probe->socket.readAll());
    if (probe->reply.size() < MessageSize)
        return;
    const ClassifiedReply reply = classifyReply(probe->reply, Transport::Direct);
    if (reply.kind == ClassifiedReply::Kind::SearchReply)
        Q_EMIT boardFound(reply.record, ReplyOrigin{true, 0, probe->address, true});
    // A receiver may have stopped the sweep: then the probe is retired already.
    finishProbe(probe);
}

void RangeSweep::restartDeadline(Probe &probe, qint64 from, int timeoutMs)
{
    probe.deadlineAt = from + timeoutMs;
    probe.deadline.start(int(std::max<qint64>(probe.deadlineAt - m_clock.elapsed(), 0)));
}

void RangeSweep::finishProbe(Probe *probe, std::optional<qint64> startNextAt)
{
    const auto it = std::find_if(m_probes.begin(), m_probes.end(),
                                 [probe](const auto &owned) { return owned.get() == probe; });
    if (it == m_probes.end())
        return;
    std::unique_ptr<Probe> done = std::move(*it);
    m_probes.erase(it);
    retire(std::move(done));
    ++m_done;
    Q_EMIT progress(m_done, m_total);
    if (m_running)
        launchNext(startNextAt.value_or(m_clock.elapsed()));
}

} // namespace vorlane
