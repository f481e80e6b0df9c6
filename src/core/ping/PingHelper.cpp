/*
 * Runs the separate ping helper for one echo and reads back its single report line; the helper is
 * looked for only at one path beside this executable and gets no environment.
 */
#include "PingHelper.h"

#include "net/DottedAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace vorlane {
namespace {

bool isExecutable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

std::optional<EchoReply> parseReport(const QByteArray &output)
{
    // The whole output must be exactly one line, for instance "status=0 time=12 ttl=64\n", which
    // gives status 0, 12 ms and TTL 64; any other output gives no report.
    static const QRegularExpression line(
        QStringLiteral("^status=(-?\\d{1,6}) time=(\\d{1,5}) ttl=(\\d{1,3})\\n$"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(output));
    if (!match.hasMatch())
        return std::nullopt;
    const int ttl = match.capturedView(3).toInt();
    // Three digits allow up to 999, so a TTL above 255, which would not fit the reply's byte,
    // rejects the report.
    if (ttl > 255)
        return std::nullopt;
    EchoReply reply;
    reply.status = match.capturedView(1).toInt();
    reply.roundTripMs = match.capturedView(2).toUInt();
    reply.ttl = static_cast<std::uint8_t>(ttl);
    return reply;
}

} // namespace

QString PingHelperPath()
{
    // One place, fixed relative to this program: nothing the environment or a path of the
    // build can point elsewhere.
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral(VORLANE_LIBEXEC_FROM_BIN "/") +
                                       QString::fromLatin1(PingHelperName));
    // cleanPath folds the relative libexec part into a plain path; a missing or non-executable
    // file gives the empty string that StartEchoHelper takes as no helper.
    return isExecutable(path) ? QDir::cleanPath(path) : QString();
}

bool StartEchoHelper(QProcess &helper, const std::array<std::uint8_t, 4> &address)
{
    const QString program = PingHelperPath();
    if (program.isEmpty())
        return false;
    const QString dotted = DottedAddressText(address);
    // It needs nothing from the environment, and gets nothing.
    helper.setProcessEnvironment(QProcessEnvironment());
    // The helper's standard error goes straight to ours; only its standard output is read for the
    // report.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.start(program, {dotted}, QIODevice::ReadOnly);
    return true;
}

EchoReply EchoHelperReport(QProcess &helper)
{
    if (helper.exitStatus() != QProcess::NormalExit)
        return {};
    return parseReport(helper.readAllStandardOutput()).value_or(EchoReply{});
}

EchoReply EchoThroughHelper(const std::array<std::uint8_t, 4> &address)
{
    QProcess helper;
    if (!StartEchoHelper(helper, address))
        return {};
    // On time-out the helper is killed and reaped for up to one second, and the echo counts as not
    // sent.
    if (!helper.waitForFinished(HelperWaitMs)) {
        helper.kill();
        helper.waitForFinished(1000);
        return {};
    }
    return EchoHelperReport(helper);
}

} // namespace vorlane
