#include "UploadProgress.h"

#include "Console.h"

namespace vorlane::cli {
namespace {

constexpr int BarWidth = 30;
constexpr int RedrawMs = 100;

} // namespace

UploadProgress::UploadProgress(bool terminal)
    : m_terminal(terminal)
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
        m_rows.append({label, 0, 0, QString(), false});
    if (m_terminal) {
        draw();
        m_redraw.start();
    }
}

void UploadProgress::update(qsizetype row, qint64 value, qint64 maximum, const QString &text)
{
    Row &r = m_rows[row];
    if (r.finished || (r.value == value && r.maximum == maximum && r.text == text))
        return;
    r.value = value;
    r.maximum = maximum;
    r.text = text;
    m_dirty = true;
}

void UploadProgress::finish(qsizetype row, const QString &outcome)
{
    Row &r = m_rows[row];
    r.finished = true;
    r.text = outcome;
    if (m_terminal)
        m_dirty = true;
    else
        Console::out(r.label + QStringLiteral("  ") + outcome + QLatin1Char('\n'));
}

void UploadProgress::flush()
{
    m_redraw.stop();
    if (m_terminal)
        draw();
}

QString UploadProgress::line(const Row &row) const
{
    const double part = row.maximum > 0 ? double(row.value) / double(row.maximum) : 0.0;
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
        text += QStringLiteral("\r\x1b[2K") + line(row) + QLatin1Char('\n');
    Console::out(text);
    m_drawn = true;
    m_dirty = false;
}

} // namespace vorlane::cli
