/*
 * Runs one timed search through a borrowed ConfigLink. start() clears the discovery, chooses the
 * adapters to search, broadcasts the FIND request through each and arms a single-shot timer. While
 * the timer runs, each datagram the link receives is classified and search replies are added to
 * the discovery with their origin. The timer's timeout is finished(), so boards() is read after
 * that signal.
 */
#include "LinkSearch.h"

#include "protocol/ConfigLink.h"
#include "protocol/Messages.h"
#include "protocol/ReplyRecognizer.h"

namespace vorlane {

LinkSearch::LinkSearch(ConfigLink &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_adapters(&systemAdapters())
    , m_discovery(m_session, m_rows)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LinkSearch::finished);
    connect(&m_link, &ConfigLink::datagramReceived, this, &LinkSearch::datagram);
}

LinkSearch::~LinkSearch() = default;

bool LinkSearch::start(int waitMs)
{
    m_discovery.BoardRemove();
    const QList<NetworkAdapter> all = m_adapters->adapters();
    const QList<NetworkAdapter> searched = searchAdapters(all);
    m_discovery.setSearchAdapters(searched, localAddresses(all));
    const QByteArray request = findRequest();
    // With no FIND sent the timer is never started, so finished() would never come; the caller
    // gets false instead and has nothing to wait for.
    if (sendThroughEach(searched, [&](int index) { return m_link.broadcast(request, index); }) == 0)
        return false;
    m_timer.start(waitMs);
    return true;
}

void LinkSearch::datagram(const QByteArray &message, const ReplyOrigin &origin)
{
    // Replies that come after the wait ended, or before any start(), are dropped, so boards()
    // keeps only what answered within waitMs.
    if (!m_timer.isActive())
        return;
    // Whatever the owner's state: only IMIN counts.
    const ClassifiedReply reply = classifyReply(message, Transport::Udp);
    if (reply.kind == ClassifiedReply::Kind::SearchReply)
        m_discovery.BoardAdd(reply.record, origin);
}

} // namespace vorlane
