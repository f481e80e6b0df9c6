/*
 * Runs a repeating board search on three timers. The interval timer calls search, which starts a
 * roster round, broadcasts a FIND through each searchable adapter and arms the single-shot resend
 * and judge timers. Resend repeats the FIND only through adapters still unanswered, and judge
 * closes the round. Replies come in through the link's datagram signal, are classified, and reach
 * the roster as answers. Each roster call returns events, which tell emits one by one. Search
 * first closes a round still open, so that no round's misses are lost.
 */
#include "BoardWatch.h"

#include "protocol/ConfigLink.h"
#include "protocol/Messages.h"
#include "protocol/ReplyRecognizer.h"
#include "protocol/SessionState.h"

#include <algorithm>

namespace vorlane {

BoardWatch::BoardWatch(ConfigLink &link, const AdapterSource &adapters, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_adapters(adapters)
{
    for (QTimer *timer : {&m_interval, &m_resend, &m_judge})
        timer->setTimerType(Qt::PreciseTimer);
    m_resend.setSingleShot(true);
    m_judge.setSingleShot(true);
    connect(&m_interval, &QTimer::timeout, this, &BoardWatch::search);
    connect(&m_resend, &QTimer::timeout, this, &BoardWatch::resend);
    connect(&m_judge, &QTimer::timeout, this, &BoardWatch::judge);
    connect(&m_link, &ConfigLink::datagramReceived, this, &BoardWatch::datagram);
}

void BoardWatch::setSettings(const Settings &settings)
{
    m_settings = settings;
    m_roster.setLeaveAfter(settings.leaveAfter);
}

void BoardWatch::setLabelSource(WatchRoster::LabelSource source)
{
    m_roster.setLabelSource(std::move(source));
}

void BoardWatch::start()
{
    // The interval is clamped to at least 1 ms, so a setting of zero or less never fires on every
    // event-loop pass.
    m_interval.start(std::max(1, m_settings.intervalMs));
    search();
}

void BoardWatch::stop()
{
    m_interval.stop();
    m_resend.stop();
    m_judge.stop();
}

void BoardWatch::search()
{
    // Adapters come and go while a watch runs: read afresh for each search.
    const QList<NetworkAdapter> all = m_adapters.adapters();
    m_searched = searchAdapters(all);
    m_local = vorlane::localAddresses(all);
    // A search whose wait is still running ends first, so that its misses count.
    if (m_judge.isActive()) {
        m_judge.stop();
        judge();
    }
    tell(m_roster.beginRound(QDateTime::currentDateTime()));
    const QByteArray request = findRequest();
    sendThroughEach(m_searched, [&](int index) { return m_link.broadcast(request, index); });
    // The wait never runs past the next search. With the defaults it is min(80, 2000) = 80 ms, and
    // the resend fires at min(40, 80) = 40 ms.
    const int wait = std::min(m_settings.replyWaitMs, m_settings.intervalMs);
    m_resend.start(std::min(m_settings.resendMs, wait));
    m_judge.start(wait);
}

void BoardWatch::resend()
{
    const QSet<int> adapters = m_roster.unansweredAdapters();
    if (adapters.isEmpty())
        return;
    const QByteArray request = findRequest();
    for (const int index : adapters)
        m_link.broadcast(request, index);
}

void BoardWatch::judge()
{
    m_resend.stop();
    tell(m_roster.judgeRound(QDateTime::currentDateTime()));
}

void BoardWatch::datagram(const QByteArray &message, const ReplyOrigin &origin)
{
    // A stopped watch and replies with a direct origin are ignored, as is anything but a search
    // reply.
    if (!isRunning() || origin.direct)
        return;
    const ClassifiedReply reply = classifyReply(message, Transport::Udp);
    if (reply.kind != ClassifiedReply::Kind::SearchReply)
        return;
    tell(m_roster.answer(reply.record, boardOrigin(origin, m_searched),
                         QDateTime::currentDateTime()));
}

void BoardWatch::tell(const QList<WatchEvent> &events)
{
    for (const WatchEvent &event : events)
        Q_EMIT happened(event);
}

} // namespace vorlane
