#pragma once

#include "discovery/BoardDiscovery.h"
#include "discovery/KeyOnlyRows.h"
#include "protocol/SessionState.h"

#include <QObject>
#include <QTimer>

namespace vorlane {

class ConfigLink;

// One search through a borrowed link while its owner keeps the operation state idle: FIND
// through every adapter that can carry it, and every reply of the wait gathered into a board
// collection of its own, with origins and cloned MACs as the board list has them. It never
// blocks; finished() comes from the event loop.
class LinkSearch : public QObject
{
    Q_OBJECT

public:
    explicit LinkSearch(ConfigLink &link, QObject *parent = nullptr);
    ~LinkSearch() override;

    // Where the adapters come from (not owned); the system's by default.
    void setAdapters(const AdapterSource &adapters) { m_adapters = &adapters; }

    // Starts a search of waitMs. False, with nothing to wait for, when no FIND went out.
    bool start(int waitMs);
    bool isRunning() const { return m_timer.isActive(); }
    // The boards that answered the last search, in answer order.
    QList<ListedBoard> boards() const { return m_discovery.listedBoards(); }

Q_SIGNALS:
    void finished();

private:
    void datagram(const QByteArray &message, const ReplyOrigin &origin);

    ConfigLink &m_link;
    const AdapterSource *m_adapters;
    SessionState m_session;
    KeyOnlyRows m_rows;
    BoardDiscovery m_discovery;
    QTimer m_timer;
};

} // namespace vorlane
