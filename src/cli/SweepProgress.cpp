/*
 * Keeps a one-line count of searched addresses on a terminal's standard error, and erases that
 * line when destroyed.
 */
#include "SweepProgress.h"

#include "Console.h"

namespace vorlane::cli {

SweepProgress::SweepProgress()
    : m_shown(Console::errorIsTerminal())
{
    m_clock.start();
}

SweepProgress::~SweepProgress()
{
    if (m_drawn)
        Console::errorTerminalControl(QStringLiteral("\r\x1b[K"));
}

void SweepProgress::update(qint64 done, qint64 total)
{
    // The first call and the last call (done equal to total) are always drawn; others wait 100 ms.
    if (!m_shown || (done < total && m_drawn && m_clock.elapsed() < 100))
        return;
    m_clock.restart();
    m_drawn = true;
    Console::errorTerminalControl(
        QStringLiteral("\rProcura em faixa: %1 de %2 endereços\x1b[K").arg(done).arg(total));
}

} // namespace vorlane::cli
