/*
 * A 10 ms timer checks the active modal widget. Once that widget is a StatusWindow whose run has
 * finished, and ready() holds if given, the closer keeps the label's text as the outcome. It then
 * clicks OK or presses Return.
 */
#include "StatusWindowCloser.h"

#include "status/StatusWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vorlane::test {

StatusWindowCloser::StatusWindowCloser(std::function<bool()> ready, Press press)
    : m_ready(std::move(ready))
    , m_press(press)
{
    QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { poll(); });
    m_poll.start(10);
}

void StatusWindowCloser::poll()
{
    auto *window = qobject_cast<StatusWindow *>(QApplication::activeModalWidget());
    if (!window || !window->status().isFinished() || (m_ready && !m_ready()))
        return;
    // The Return key goes to the focus widget, so it waits until OK holds the focus.
    if (m_press == Press::ReturnKey && !window->cmdOK()->hasFocus())
        return;
    m_outcome = window->lblTxt()->text();
    if (m_press == Press::ReturnKey)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else
        QTest::mouseClick(window->cmdOK(), Qt::LeftButton);
}

} // namespace vorlane::test
