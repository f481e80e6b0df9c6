#pragma once

#include "monitor/BoardWatch.h"

#include <QPointer>
#include <optional>

class QWidget;

namespace vorlane {

class BoardDiscovery;
class ConfigLink;
class MonitorDialog;
struct SessionState;
class WindowJournal;

// The main window's "Monitor...": opens the monitor window over the window's bound link,
// keeps the operation state idle meanwhile, and when it closes lists the boards the watch
// last saw present, as a search would have listed them.
class MonitorLauncher
{
public:
    struct Parts
    {
        QWidget &window;
        SessionState &session;
        BoardDiscovery &discovery;
        ConfigLink &link;
        // Where the boards' Tag and Local come from.
        WindowJournal &journal;
    };

    explicit MonitorLauncher(Parts parts);
    ~MonitorLauncher();

    // Opens the window (modal); returns at once.
    void open();
    MonitorDialog *dialog() const;

    // Tests speed the watch up.
    void setWatchSettings(const BoardWatch::Settings &settings) { m_settings = settings; }

private:
    void closed();

    Parts m_parts;
    QPointer<MonitorDialog> m_dialog;
    std::optional<BoardWatch::Settings> m_settings;
};

} // namespace vorlane
