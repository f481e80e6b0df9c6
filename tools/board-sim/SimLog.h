#pragma once

#include <QFile>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace vorlane::sim {

// The simulator's log: one JSON object per line, each with "t_us", the steady clock
// (CLOCK_MONOTONIC, machine-wide) in microseconds at the moment of the event. Lines are
// buffered and flushed once the current event has been handled, so a burst of replies is
// not slowed down by the log.
class SimLog : public QObject
{
    Q_OBJECT

public:
    // An empty path or "-" writes to standard output.
    bool open(const QString &path);
    QString errorString() const { return m_file.errorString(); }

    // tUs: the event's time when it was taken before the line was written (nowUs()).
    void write(QJsonObject line, qint64 tUs = -1);
    void flush();

    static qint64 nowUs();

private:
    QFile m_file;
    bool m_flushPending = false;
};

} // namespace vorlane::sim
