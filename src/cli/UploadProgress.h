#pragma once

#include <QList>
#include <QString>
#include <QTimer>

namespace vorlane::cli {

// What the firmware command shows while boards are being upgraded: on a terminal, one
// progress bar per board, redrawn in place; otherwise one line per board once its outcome
// is known; or nothing (the JSON object says it all at the end).
class UploadProgress
{
public:
    enum class Mode
    {
        Bars,
        Lines,
        Silent,
    };

    struct Row
    {
        QString label;   // MAC and IP
        double part = 0; // of the file handed over, 0 to 1; it never goes back
        QString text;    // the status text, or the outcome
        bool finished = false;
    };

    explicit UploadProgress(Mode mode);

    // Rows are kept in this order on screen. A bar never goes back: the status's own bar
    // starts again from zero while it waits for the end of a stream already sent.
    void setRows(const QList<QString> &labels);
    void update(qsizetype row, qint64 value, qint64 maximum, const QString &text);
    void finish(qsizetype row, const QString &outcome, bool complete);
    // The last drawing, at the end.
    void flush();

private:
    void draw();
    QString line(const Row &row) const;

    Mode m_mode;
    QList<Row> m_rows;
    bool m_drawn = false;
    bool m_dirty = false;
    QTimer m_redraw;
};

} // namespace vorlane::cli
