#pragma once

#include <QObject>
#include <memory>

namespace vorlane::cli {

// Turns the first Ctrl-C (SIGINT) or SIGTERM while it lives into interrupted(), in the event
// loop; a second one ends the program at once, as it would without the watcher. One at a
// time. Each system builds its own implementation (InterruptWatcherPosix.cpp; on Windows
// InterruptWatcherWindows.cpp hears Ctrl-C and Ctrl-Break through the console).
class InterruptWatcher : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    // The signals end the program again.
    ~InterruptWatcher() override;

Q_SIGNALS:
    void interrupted();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vorlane::cli
