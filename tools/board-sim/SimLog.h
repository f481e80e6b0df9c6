#pragma once

#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace vorlane::sim {

// The simulator's log: one JSON object per line, each with "t_us", the steady clock
// (CLOCK_MONOTONIC, machine-wide) in microseconds at the moment of the event. Lines are
// kept and written out once the current event has been handled, so a thousand boards
// answer one broadcast back to back, as fast as the sockets take the replies.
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
    QList<QJsonObject> m_pending;
};

} // namespace vorlane::sim
