#pragma once

#include "BoardCollection.h"
#include "BoardListReport.h"
#include "BoardListRows.h"
#include "NetworkAdapter.h"
#include "protocol/SessionState.h"

#include <QHash>
#include <functional>

namespace vorlane {

// The board collection and the procedures that fill, update and clear it together with
// the board list's rows.
class BoardDiscovery
{
public:
    // The row-click handling that takes a row's board into the editor.
    using RowClick = std::function<void(const QString &key)>;

    // Gives the rows their tooltips (toolTip) until it is destroyed.
    BoardDiscovery(SessionState &session, BoardListRows &rows);
    ~BoardDiscovery();
    BoardDiscovery(const BoardDiscovery &) = delete;
    BoardDiscovery &operator=(const BoardDiscovery &) = delete;

    // Without a handler of its own, a row click only takes the board into the session
    // (TakeBoard); the main window installs one that also shows it in the editor.
    void setRowClick(RowClick handler) { m_rowClick = std::move(handler); }

    const BoardCollection &collection() const { return m_collection; }

    // The adapters as a search read them: those it went out through, and this computer's
    // addresses. Replies are put down to these adapters until the next search.
    void setSearchAdapters(const QList<NetworkAdapter> &searched,
                           const QList<QHostAddress> &localAddresses);

    // Lists a board that answered a search. A MAC listed already keeps its first answer; one
    // from another address or with another record counts as another board with that MAC.
    void BoardAdd(const BoardConfig &record, const ReplyOrigin &origin = {});
    // Confirms a write: stores the sent record when the reply's MAC is the edited board's.
    void BoardUpdate(const BoardConfig &record);
    // Stores the record a listed board confirmed outside the editor (the commissioning
    // window), with its tooltip and warning image; the selection and the operation state
    // stay as they are. False when the board is not listed.
    bool storeConfirmed(const BoardConfig &record);
    // A board reached over the direct link that took a new address answers there from now
    // on. Does nothing for a board found by broadcast.
    void moveDirectAddress(const QString &key, const QHostAddress &address);
    // Clears the list, every stored board and the board selection.
    void BoardRemove();
    // Takes row 1 into the editor as a click would, and selects it.
    void ListBoards_FirstRowSelect();

    // The first steps of the row-click handling: the board becomes the selected one and
    // its stored record the current record. False when the key is not in the collection;
    // the board counts as selected all the same, as the click set that first.
    bool TakeBoard(const QString &key);

    // The listed boards in row order, with their origins, and what the rows tell of them.
    QList<ListedBoard> listedBoards() const;
    BoardOrigin origin(const QString &key) const { return m_origins.value(key); }
    QStringList warnings(const QString &key) const;
    // How many listed boards report this record's IP.
    qsizetype boardsReportingIp(const BoardConfig &record) const;
    // How many boards answered with this MAC text (0: none).
    qsizetype boardsReportingMac(const QString &key) const;
    QString toolTip(const QString &key) const;
    QByteArray listCsv() const;

private:
    // Gives the row of this board its image afresh.
    void refreshWarning(const QString &key);
    // Moves a board from the group of its old IP to that of its new one.
    void regroup(const QString &key, const std::optional<BoardConfig> &before,
                 const BoardConfig &after);
    SameIpBoards sameIp(const QString &key, const BoardConfig &record) const;
    // Counts a repeated answer for a listed MAC as another board unless it is the same
    // board answering again.
    void repeatedMac(const QString &key, const BoardConfig &record, const QHostAddress &sender);
    ListedBoard listed(const QString &key, const BoardConfig &record) const;

    SessionState &m_session;
    BoardListRows &m_rows;
    BoardCollection m_collection;
    RowClick m_rowClick;
    QHash<QString, BoardOrigin> m_origins;
    // IP reported -> MAC texts of the boards reporting it, in row order: adding a board
    // costs the same however many report its IP.
    QHash<quint32, QStringList> m_byIp;
    // MAC text -> the answers with that MAC from boards other than the listed one (another
    // sender or another record), each once. Empty unless a MAC was cloned.
    struct OtherAnswer
    {
        QHostAddress sender;
        BoardConfig record;
    };
    QHash<QString, QList<OtherAnswer>> m_sameMac;
    QList<NetworkAdapter> m_searched;
    QList<QHostAddress> m_localAddresses;
};

} // namespace vorlane
