#pragma once

#include "WatchRoster.h"
#include "discovery/NetworkAdapter.h"

#include <QObject>
#include <QTimer>

namespace vorlane {

class ConfigLink;
struct ReplyOrigin;

// Watches the boards on timers: every interval a FIND goes out through every adapter that
// can carry it, a second one a little later through the adapters of boards that have not
// answered yet (a lost reply is no departure), and once the search's reply wait is over
// the boards that did not answer count a miss. It never blocks and never runs an event loop
// of its own. It reads every datagram of link's bound socket and leaves the link's own
// reply handling alone: the front end keeps the operation state idle meanwhile.
class BoardWatch : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        int intervalMs = 2000;
        int leaveAfter = 3;
        // The second FIND, and the end of a search's reply wait, after its first FIND. Short,
        // so that a board that went silent leaves within leaveAfter intervals and a little;
        // a reply that comes later still counts.
        int resendMs = 40;
        int replyWaitMs = 80;
    };

    explicit BoardWatch(ConfigLink &link, const AdapterSource &adapters = systemAdapters(),
                        QObject *parent = nullptr);

    void setSettings(const Settings &settings);
    const Settings &settings() const { return m_settings; }
    void setLabelSource(WatchRoster::LabelSource source);

    // The first search goes out at once.
    void start();
    void stop();
    bool isRunning() const { return m_interval.isActive(); }

    const WatchRoster &roster() const { return m_roster; }
    // The adapters the last search went out through, and this computer's addresses.
    const QList<NetworkAdapter> &searched() const { return m_searched; }
    const QList<QHostAddress> &localAddresses() const { return m_local; }

Q_SIGNALS:
    void happened(const vorlane::WatchEvent &event);

private:
    void search();
    void resend();
    void judge();
    void datagram(const QByteArray &message, const ReplyOrigin &origin);
    void tell(const QList<WatchEvent> &events);

    ConfigLink &m_link;
    const AdapterSource &m_adapters;
    Settings m_settings;
    WatchRoster m_roster;
    QTimer m_interval;
    QTimer m_resend;
    QTimer m_judge;
    QList<NetworkAdapter> m_searched;
    QList<QHostAddress> m_local;
};

} // namespace vorlane
