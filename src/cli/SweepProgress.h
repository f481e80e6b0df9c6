#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace vorlane::cli {

// The progress of a search of address ranges: one line on a terminal's standard error,
// redrawn in place at most ten times a second and wiped at the end; nothing elsewhere.
class SweepProgress
{
public:
    SweepProgress();
    ~SweepProgress();
    SweepProgress(const SweepProgress &) = delete;
    SweepProgress &operator=(const SweepProgress &) = delete;

    void update(qint64 done, qint64 total);

private:
    bool m_shown;
    bool m_drawn = false;
    QElapsedTimer m_clock;
};

} // namespace vorlane::cli
