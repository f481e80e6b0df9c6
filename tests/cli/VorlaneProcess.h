#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vorlane::test {

// One run of the vorlane binary (env VORLANE_CLI, set by CMake for the tests).
struct VorlaneRun
{
    int status = -1;
    QString out;
    QString err;

    // Standard output as one JSON object (the --json form).
    QJsonObject json() const;
    // Status and both outputs, for a failed check's message.
    QString describe() const;
};

VorlaneRun runVorlane(const QStringList &arguments, int timeoutMs = 20000);

} // namespace vorlane::test
