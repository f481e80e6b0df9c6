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

QString simulatedMac(const QString &address)
{
    QStringList parts{QStringLiteral("02"), QStringLiteral("00")};
    for (const QString &octet : address.split(QLatin1Char('.')))
        parts << QStringLiteral("%1").arg(octet.toInt(), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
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
