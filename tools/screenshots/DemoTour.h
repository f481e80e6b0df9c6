#pragma once

#include <QString>

// The demonstration lab's tour (tools/demo/demo-lab.sh): with the demo's boards already
// answering, the main window searches and lists every one of them (the late one too), is
// photographed, writes a board's settings and uploads the demonstration firmware, whose
// bytes must arrive at the simulator. 0 when all of that happened.
int runDemoTour(const QString &firmwarePath, const QString &receivedDir, const QString &outputDir);
