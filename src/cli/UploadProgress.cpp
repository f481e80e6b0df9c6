/*
 * Tracks one row per board and shows them as bars redrawn in place, as a printed line per finished
 * board, or not at all. update and finish only change a row and mark it dirty. In Bars mode, a 100
 * ms timer started by setRows redraws when something is dirty, and flush stops it and draws once
 * more. setRows must come first, since update and finish index rows by position.
 */
#include "UploadProgress.h"

#include "Console.h"

namespace vorlane::cli {
namespace {

constexpr int BarWidth = 30;
constexpr int RedrawMs = 100;

} // namespace

UploadProgress::UploadProgress(Mode mode)
    : m_mode(mode)
{
    m_redraw.setInterval(RedrawMs);
    QObject::connect(&m_redraw, &QTimer::timeout, &m_redraw, [this] {
        if (m_dirty)
            draw();
    });
}

void UploadProgress::setRows(const QList<QString> &labels)
{
    m_rows.clear();
    for (const QString &label : labels)
        m_rows.append({label, 0.0, QString(), false});
    if (m_mode == Mode::Bars) {
        draw();
        m_redraw.start();
    }
}

void UploadProgress::update(qsizetype row, qint64 value, qint64 maximum, const QString &text)
{
    Row &r = m_rows[row];
    // A smaller value or a zero maximum keeps the stored share: 30 of 100 after 50 of 100 stays
    // 0.5.
    const double part = maximum > 0 ? std::max(r.part, double(value) / double(maximum)) : r.part;
    if (r.finished || (part == r.part && text == r.text))
        return;
    r.part = part;
    r.text = text;
    m_dirty = true;
}

void UploadProgress::finish(qsizetype row, const QString &outcome, bool complete)
{
    Row &r = m_rows[row];
    r.finished = true;
    if (complete)
        r.part = 1.0;
    r.text = outcome;
    if (m_mode == Mode::Bars)
        m_dirty = true;
    else if (m_mode == Mode::Lines)
        Console::out(r.label + QStringLiteral("  ") + outcome + QLatin1Char('\n'));
}

void UploadProgress::flush()
{
    m_redraw.stop();
    if (m_mode == Mode::Bars)
        draw();
}

QString UploadProgress::line(const Row &row) const
{
    const double part = row.part;
    // 0.5 gives 15 of the 30 marks and " 50%".
    const int filled = static_cast<int>(part * BarWidth);
    return row.label + QStringLiteral("  [") + QString(filled, QLatin1Char('#')) +
           QString(BarWidth - filled, QLatin1Char('.')) + QStringLiteral("] ") +
           QString::number(static_cast<int>(part * 100)).rightJustified(3) + QStringLiteral("%  ") +
           row.text;
}

void UploadProgress::draw()
{
    QString text;
    // Back to the first row, then each row on a cleared line.
    if (m_drawn && !m_rows.isEmpty())
        text += QStringLiteral("\x1b[%1A").arg(m_rows.size());
    for (const Row &row : std::as_const(m_rows))
        text += QStringLiteral("\r\x1b[2K") + Console::boardText(line(row)) + QLatin1Char('\n');
    Console::terminalControl(text);
    m_drawn = true;
    m_dirty = false;
}

} // namespace vorlane::cli
