#pragma once

#include "WatchEvent.h"
#include "protocol/BoardConfig.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>

namespace vorlane {

// A board as the watch knows it.
struct WatchedBoard
{
    QString mac;
    BoardConfig record;
    BoardOrigin origin;
    BoardLabel label;
    bool present = true;
    QDateTime leftAt;     // when it last left
    QDateTime changedAt;  // when it last changed; invalid while it has not
    QDateTime recordSeen; // when the watch first saw its record
    // Searches in a row it has not answered, once each search's reply wait is over.
    int misses = 0;
    quint64 answeredRound = 0;

    // Other addresses answering with this MAC in the same search: a cloned MAC.
    struct Clone
    {
        QHostAddress sender;
        quint64 round = 0;
    };
    QList<Clone> clones;
    // An answer from another address while the board has not answered the current search:
    // a clone when the board answers it too, else, once the search is over, a move.
    struct Elsewhere
    {
        BoardConfig record;
        BoardOrigin origin;
        quint64 round = 0;
    };
    std::optional<Elsewhere> elsewhere;
    bool macRepeated = false;
    int quietRounds = 0; // searches in a row without a clone's answer
    std::optional<quint32> ipRepeated;
};

// What the searches of a watch make of the replies, without sockets or timers: the boards by
// MAC, and the events as replies and the ends of searches' reply waits come in. A reply
// that comes after its search's wait still counts: the board has answered.
class WatchRoster
{
public:
    using LabelSource = std::function<BoardLabel(const QString &mac)>;

    explicit WatchRoster(int leaveAfter = 3);

    void setLeaveAfter(int leaveAfter) { m_leaveAfter = std::max(1, leaveAfter); }
    // Asked once for each board, when it first appears.
    void setLabelSource(LabelSource source) { m_labels = std::move(source); }

    // A search has gone out: replies from now on answer it. The search before is over: a board
    // that answered it only from another address has moved there.
    QList<WatchEvent> beginRound(const QDateTime &now);
    quint64 round() const { return m_round; }
    QList<WatchEvent> answer(const BoardConfig &record, const BoardOrigin &origin,
                             const QDateTime &now);
    // The current search's reply wait is over: boards that have not answered it count a
    // miss, and leave at leaveAfter misses in a row.
    QList<WatchEvent> judgeRound(const QDateTime &now);

    // The adapters (interface indexes) of present boards that have not answered the current
    // search yet: a second request goes out through them.
    QSet<int> unansweredAdapters() const;

    // Every board seen, in the order they first appeared.
    QList<WatchedBoard> boards() const;
    const WatchedBoard *board(const QString &mac) const;
    int presentCount() const;
    int leftCount() const;

private:
    WatchedBoard &appear(const BoardConfig &record, const BoardOrigin &origin, const QDateTime &now,
                         QList<WatchEvent> &events);
    void cloneAnswered(WatchedBoard &board, const QHostAddress &sender, const QDateTime &now,
                       QList<WatchEvent> &events);
    // The board answered: from where it did, with this record.
    void answered(WatchedBoard &board, const BoardConfig &record, const BoardOrigin &origin,
                  const QDateTime &now, QList<WatchEvent> &events);
    void recordChanged(WatchedBoard &board, const BoardConfig &record, const QDateTime &now,
                       QList<WatchEvent> &events);
    // Puts the board in the group of the IP it reports (none when absent) and tells who
    // begins or ends sharing an IP.
    void regroup(WatchedBoard &board, const QDateTime &now, QList<WatchEvent> &events);
    void refreshGroup(quint32 ip, const QDateTime &now, QList<WatchEvent> &events);
    WatchEvent event(WatchEvent::Kind kind, const WatchedBoard &board, const QDateTime &now) const;

    int m_leaveAfter;
    quint64 m_round = 0;
    LabelSource m_labels;
    QHash<QString, WatchedBoard> m_boards;
    QStringList m_order;
    // IP reported -> MACs of the present boards reporting it.
    QHash<quint32, QStringList> m_byIp;
    QHash<QString, quint32> m_groupOf;
};

} // namespace vorlane
