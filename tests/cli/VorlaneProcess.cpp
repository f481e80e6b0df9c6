#include "VorlaneProcess.h"

#include <QJsonDocument>
#include <QProcess>

namespace vorlane::test {

QJsonObject VorlaneRun::json() const
{
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

QString VorlaneRun::describe() const
{
    return QStringLiteral("status %1, stdout: %2, stderr: %3").arg(status).arg(out, err);
}

VorlaneRun runVorlane(const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(qEnvironmentVariable("VORLANE_CLI"), arguments);
    VorlaneRun run;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("vorlane did not end normally: ") + process.errorString();
        return run;
    }
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace vorlane::test
