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

// input, when given, is standard input (then closed); otherwise standard input is empty.
VorlaneRun runVorlane(const QStringList &arguments, int timeoutMs = 20000,
                      const QByteArray &input = {});
// The same with standard output on a pseudo-terminal, as a user at a terminal runs it: out
// holds what the terminal received (its line ends are CR LF). With typed lines, standard
// input is that terminal too, and each line is typed once a prompt (a text ending in ": ")
// more has shown on standard error.
VorlaneRun runVorlaneOnTerminal(const QStringList &arguments, int timeoutMs = 20000,
                                const QList<QByteArray> &typed = {});
// Starts the binary, lets it run for runMs after its first output on standard output (all
// its output read meanwhile), then interrupts it as Ctrl-C does (SIGINT) and waits for its
// end.
VorlaneRun runVorlaneUntilInterrupted(const QStringList &arguments, int runMs,
                                      int timeoutMs = 20000);
// Whether the vorlane under test is vorlane.exe under Wine (the session sets WINEPREFIX).
bool vorlaneRunsUnderWine();
// The folder where the vorlane under test keeps its configuration (the sites): the one of
// XDG_CONFIG_HOME, or, under Wine, the Windows user's local application data in the prefix.
QString vorlaneConfigHome();

} // namespace vorlane::test
