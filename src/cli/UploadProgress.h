#pragma once

#include <QList>
#include <QString>
#include <QTimer>

namespace vorlane::cli {

// What the firmware command shows while boards are being upgraded: on a terminal, one
// progress bar per board, redrawn in place; otherwise one line per board once its outcome
// is known.
class UploadProgress
{
public:
    struct Row
    {
        QString label;      // MAC and IP
        qint64 value = 0;   // bytes sent
        qint64 maximum = 0; // the file's length; 0 before the stream starts
        QString text;       // the status text, or the outcome
        bool finished = false;
    };

    explicit UploadProgress(bool terminal);

    // Rows are kept in this order on screen.
    void setRows(const QList<QString> &labels);
    void update(qsizetype row, qint64 value, qint64 maximum, const QString &text);
    void finish(qsizetype row, const QString &outcome);
    // The last drawing, at the end.
    void flush();

private:
    void draw();
    QString line(const Row &row) const;

    bool m_terminal;
    QList<Row> m_rows;
    bool m_drawn = false;
    bool m_dirty = false;
    QTimer m_redraw;
};

} // namespace vorlane::cli
