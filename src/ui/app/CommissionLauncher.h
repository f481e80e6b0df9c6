#pragma once

#include "commission/CommissionEngine.h"
#include "commission/CommissionFileDialogs.h"

#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace vorlane {

class BoardDiscovery;
class RangeFindings;
class CommissionDialog;
class ConfigLink;
class Prompts;
struct SessionState;
class WindowJournal;

// The main window's "Comissionar...": opens the commissioning window over a copy of the
// listed boards and those the last range search found, and the window's bound link, keeps the
// operation state idle meanwhile, and when it closes stores every confirmed write in the list and
// shows the edited board anew.
class CommissionLauncher
{
public:
    struct Parts
    {
        QWidget &window;
        SessionState &session;
        BoardDiscovery &discovery;
        // The boards of the last search of address ranges, offered besides the list's.
        RangeFindings &rangeFindings;
        ConfigLink &link;
        std::function<Prompts &()> prompts;
        // Takes a row's board into the editor, as a click on its row does.
        std::function<void(const QString &key)> showBoard;
        // Where the runs are journaled.
        WindowJournal &journal;
    };

    explicit CommissionLauncher(Parts parts);
    ~CommissionLauncher();

    // Whether the menu entry is offered: at least one board listed or found by ranges.
    bool available() const;
    // Opens the window (modal); returns at once.
    void open();
    // The window on show, or null.
    CommissionDialog *dialog() const;

    // Tests replace the dialogs and speed the engine up.
    void setFileDialogs(CommissionFileDialogs dialogs) { m_fileDialogs = std::move(dialogs); }
    void setEngineSettings(const CommissionEngine::Settings &settings) { m_settings = settings; }

private:
    void closed();

    Parts m_parts;
    QPointer<CommissionDialog> m_dialog;
    std::optional<CommissionFileDialogs> m_fileDialogs;
    std::optional<CommissionEngine::Settings> m_settings;
};

} // namespace vorlane
