/*
 * Finds and runs the ping helper program for one echo, then reads back its one-line report.
 * PingHelperPath picks the helper: first under the install's libexec directory relative to the
 * program, then beside the program, and last the build tree's helper, but only for programs inside
 * that tree. StartEchoHelper starts it for a four-byte address. EchoHelperReport turns its output
 * into an EchoReply, and EchoThroughHelper chains the two and waits with a time-out.
 */
#include "PingHelper.h"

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
    // The pattern takes exactly the one line the helper prints, newline included; for example
    // "status=0 time=12 ttl=64\n" gives status 0, 12 ms and ttl 64.
    static const QRegularExpression line(
        QStringLiteral("^status=(-?\\d{1,6}) time=(\\d{1,5}) ttl=(\\d{1,3})\\n$"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(output));
    if (!match.hasMatch())
        return std::nullopt;
    const int ttl = match.capturedView(3).toInt();
    // Three digits can still exceed a byte, so "ttl=300" is refused rather than cut to 44.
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
    const QString name = QString::fromLatin1(PingHelperName);
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString &candidate :
         {bin.filePath(QStringLiteral(VORLANE_LIBEXEC_FROM_BIN "/") + name), bin.filePath(name)}) {
        if (isExecutable(candidate))
            return QDir::cleanPath(candidate);
    }
    // Programs of the build tree use the helper built beside them, and only they do.
    const QString buildDir = QStringLiteral(VORLANE_BUILD_DIR);
    if (bin.canonicalPath().startsWith(QDir(buildDir).canonicalPath() + QLatin1Char('/')) &&
        isExecutable(QStringLiteral(VORLANE_BUILD_PING_HELPER)))
        return QStringLiteral(VORLANE_BUILD_PING_HELPER);
    // An empty path makes StartEchoHelper report that no helper is there.
    return {};
}

bool StartEchoHelper(QProcess &helper, const std::array<std::uint8_t, 4> &address)
{
    const QString program = PingHelperPath();
    if (program.isEmpty())
        return false;
    const QString dotted = QStringLiteral("%1.%2.%3.%4")
                               .arg(address[0])
                               .arg(address[1])
                               .arg(address[2])
                               .arg(address[3]);
    // It needs nothing from the environment, and gets nothing.
    helper.setProcessEnvironment(QProcessEnvironment());
    // The helper's error lines go straight to this program's standard error, so standard output
    // carries only the report.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.setStandardInputFile(QProcess::nullDevice());
    // The dotted address is its only argument, and it is opened for reading only since it is never
    // written to.
    helper.start(program, {dotted}, QIODevice::ReadOnly);
    return true;
}

EchoReply EchoHelperReport(QProcess &helper)
{
    // A crash or kill yields the default reply, whatever the output said.
    if (helper.exitStatus() != QProcess::NormalExit)
        return {};
    return parseReport(helper.readAllStandardOutput()).value_or(EchoReply{});
}

EchoReply EchoThroughHelper(const std::array<std::uint8_t, 4> &address)
{
    QProcess helper;
    if (!StartEchoHelper(helper, address))
        return {};
    if (!helper.waitForFinished(HelperWaitMs)) {
        helper.kill();
        // After a kill it waits once more, so the killed process has ended before helper goes out
        // of scope.
        helper.waitForFinished(1000);
        return {};
    }
    return EchoHelperReport(helper);
}

} // namespace vorlane
