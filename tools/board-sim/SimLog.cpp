/*
 * Stamps each log line with a microsecond time and keeps it in a pending list. A zero-delay timer
 * later writes the list as compact JSON, one object per line, once control is back in the event
 * loop.
 */
#include "SimLog.h"

#include <QJsonDocument>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace vorlane::sim {

bool SimLog::open(const QString &path)
{
    if (path.isEmpty() || path == QLatin1String("-"))
        return m_file.open(stdout, QIODevice::WriteOnly);
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

qint64 SimLog::nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SimLog::write(QJsonObject line, qint64 tUs)
{
    line.insert(QStringLiteral("t_us"), tUs >= 0 ? tUs : nowUs());
    // Only the first line of a batch schedules a flush. Later lines join the same list until that
    // flush runs.
    if (m_pending.isEmpty())
        QTimer::singleShot(0, this, &SimLog::flush);
    m_pending.append(line);
}

void SimLog::flush()
{
    for (const QJsonObject &line : std::as_const(m_pending)) {
        m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
        m_file.write("\n", 1);
    }
    m_pending.clear();
    m_file.flush();
}

} // namespace vorlane::sim
