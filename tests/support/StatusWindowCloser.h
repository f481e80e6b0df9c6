#pragma once

#include <QString>
#include <QTimer>
#include <functional>

namespace vorlane::test {

// Closes the application's modal status window as its user would, once its run has finished
// and ready() (when given) holds, and keeps the text the window ended on. It watches from
// construction until it is destroyed.
class StatusWindowCloser
{
public:
    enum class Press
    {
        Click,
        // Enter, once the focus has come to the window's button.
        ReturnKey,
    };

    explicit StatusWindowCloser(std::function<bool()> ready = {}, Press press = Press::Click);
    StatusWindowCloser(const StatusWindowCloser &) = delete;
    StatusWindowCloser &operator=(const StatusWindowCloser &) = delete;

    const QString &outcome() const { return m_outcome; }

private:
    void poll();

    std::function<bool()> m_ready;
    Press m_press;
    QString m_outcome;
    QTimer m_poll;
};

} // namespace vorlane::test
