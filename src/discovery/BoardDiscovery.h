#pragma once

#include "BoardCollection.h"
#include "BoardListRows.h"
#include "protocol/SessionState.h"

#include <functional>

namespace vorlane {

// The board collection and the procedures that fill, update and clear it together with
// the board list's rows.
class BoardDiscovery
{
public:
    // The row-click handling that takes a row's board into the editor.
    using RowClick = std::function<void(const QString &key)>;

    BoardDiscovery(SessionState &session, BoardListRows &rows);

    // Without a handler of its own, a row click only takes the board into the session
    // (TakeBoard); the main window installs one that also shows it in the editor.
    void setRowClick(RowClick handler) { m_rowClick = std::move(handler); }

    const BoardCollection &collection() const { return m_collection; }

    // Lists a board that answered a search; a board that answered already is ignored.
    void BoardAdd(const BoardConfig &record);
    // Confirms a write: stores the sent record when the reply's MAC is the edited board's.
    void BoardUpdate(const BoardConfig &record);
    // Clears the list, the collection and the board selection.
    void BoardRemove();
    // Takes row 1 into the editor as a click would, and selects it.
    void ListBoards_FirstRowSelect();

    // The first steps of the row-click handling: the board becomes the selected one and
    // its stored record the current record. False when the key is not in the collection;
    // the board counts as selected all the same, as the click set that first.
    bool TakeBoard(const QString &key);

private:
    SessionState &m_session;
    BoardListRows &m_rows;
    BoardCollection m_collection;
    RowClick m_rowClick;
};

} // namespace vorlane
