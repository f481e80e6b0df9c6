#pragma once

#include <QString>

// The demonstration lab's tour (tools/demo/demo-lab.sh): with the demo's boards already
// answering, the main window searches and lists every one of them (the late one too), is
// photographed, writes a board's settings and uploads the demonstration firmware, whose
// bytes must arrive at the simulator; then the commissioning window numbers the twelve
// factory boards, writes them and sends them the firmware, is photographed after a first
// run with one failure, retries it and saves the report. 0 when all of that happened.
int runDemoTour(const QString &firmwarePath, const QString &receivedDir, const QString &outputDir);
