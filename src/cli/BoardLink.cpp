#include "BoardLink.h"

#include "discovery/BoardSearch.h"
#include "status/EventWait.h"

namespace vorlane::cli {

BoardLink::BoardLink()
    : m_discovery(m_session, m_rows)
    , m_link(m_session)
{
    QObject::connect(&m_link, &ConfigLink::searchReply, &m_link,
                     [this](const BoardConfig &record, const ReplyOrigin &origin) {
                         m_discovery.BoardAdd(record, origin);
                     });
    QObject::connect(&m_link, &ConfigLink::writeConfirmation, &m_link,
                     [this](const BoardConfig &record) { m_discovery.BoardUpdate(record); });
}

BoardLink::~BoardLink() = default;

bool BoardLink::open()
{
    return m_link.bindUdp(ConfigLink::ToolUdpPortDefault, QAbstractSocket::DontShareAddress);
}

BoardLink::Search BoardLink::search(const std::optional<QString> &directAddress, int waitMs,
                                    const Enough &enough)
{
    Search result;
    const auto boards = [this] {
        QList<BoardConfig> list;
        for (const QString &key : m_discovery.collection().keys())
            list.append(*m_discovery.collection().value(key));
        return list;
    };
    const RequestRoute route{directAddress.has_value(), directAddress.value_or(QString())};
    SearchBoards(m_session, m_discovery, m_link, route, [&] {
        result.sent = true;
        // Asked again at each reply and each change of the direct link, never in between.
        bool linkStarted = false;
        const auto over = [&] {
            if (route.direct) {
                linkStarted = linkStarted || m_link.isDirectOpen();
                if (!m_link.isDirectOpen() && (linkStarted || m_session.directRequestSent))
                    return true;
            }
            return enough && enough(boards());
        };
        EventWait wait;
        wait.endWhen(&m_link, &ConfigLink::searchReply, over);
        wait.endWhen(&m_link, &ConfigLink::directRequestWasSent, over);
        wait.endWhen(&m_link.directSocket(), &QAbstractSocket::stateChanged, over);
        wait.run(waitMs);
        m_session.operationState.set(Idle); // the Close button
    });
    if (result.sent)
        result.boards = boards();
    else
        m_session.operationState.set(Idle);
    return result;
}

} // namespace vorlane::cli
