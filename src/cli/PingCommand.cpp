/*
 * Implements vorlane ping on top of the window's ping run. RunPing drives a ConsolePingView, which
 * stands in for the window's controls and receives the whole transcript on every update. The view
 * starts printing only after the run disables input, so the text about a rejected address is never
 * printed and can be returned as the error instead. The exit status is Success when any echo was
 * answered and CheckFailed otherwise.
 */
#include "PingCommand.h"

#include "Console.h"
#include "ping/PingRun.h"

#include <QCoreApplication>

namespace vorlane::cli {
namespace {

// Upper bound for -c: any count outside 1 to 1000 is bad usage.
constexpr int MaxEchoes = 1000;

QCommandLineOption countOption()
{
    return QCommandLineOption(QStringLiteral("c"),
                              QStringLiteral("Quantos ecos enviar (padrão: 5, como a janela)."),
                              QStringLiteral("N"));
}

// Once the echoes start, the transcript goes to standard output as it grows; in JSON mode
// it is kept for the end. A rejected address leaves the text for the command to report.
class ConsolePingView : public PingView
{
public:
    ConsolePingView(QString address, bool quiet)
        : m_address(std::move(address))
        , m_quiet(quiet)
    {}

    QString addressText() const override { return m_address; }
    void setTranscript(const QString &text) override
    {
        QString plain = text;
        // CRLF becomes LF so the console shows plain line ends and the prefix comparison with the
        // previous text sees the same form.
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // Nothing is printed before the echoes start or in quiet JSON mode, but the transcript is
        // still kept. For example, a previous "A\n" and a new "A\nB\n" print only "B\n", while a
        // text that replaces the old one is printed whole on a fresh line.
        if (m_running && !m_quiet) {
            // The run only ever appends, except where it replaces the whole text.
            Console::out(plain.startsWith(m_transcript) ? plain.mid(m_transcript.size())
                                                        : QLatin1Char('\n') + plain);
        }
        m_transcript = plain;
    }
    void focusAddress(bool) override {}
    // The run disabling input marks the start of the echoes. Enabling it again does not clear
    // m_running, so printing continues to the end.
    void setInputEnabled(bool enabled) override
    {
        if (!enabled)
            m_running = true;
    }
    // Lets pending Qt events run while RunPing waits, and always reports true.
    bool letEventsRun() override
    {
        QCoreApplication::processEvents();
        return true;
    }

    const QString &transcript() const { return m_transcript; }

private:
    QString m_address;
    bool m_quiet;
    bool m_running = false;
    QString m_transcript;
};

} // namespace

void PingCommand::addOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("HOST"),
                                 QStringLiteral("O endereço IP, como 192.168.11.3."));
    parser.addOption(countOption());
    parser.addOption(CommandOptions::json());
}

QString PingCommand::description() const
{
    return QStringLiteral(
        "Envia ecos ICMP de 32 bytes a HOST, um por segundo, e escreve uma linha por eco e o\n"
        "resumo, como a janela PING. Sai com 0 quando algum eco teve resposta, 4 quando\n"
        "nenhum teve, 2 quando o endereço não é válido.");
}

int PingCommand::run(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(BadUsage, QStringLiteral("indique um HOST (veja vorlane ping --help)"));
    int count = PingEchoCount;
    if (parser.isSet(countOption())) {
        bool ok = false;
        count = parser.value(countOption()).toInt(&ok);
        if (!ok || count < 1 || count > MaxEchoes)
            return fail(BadUsage, QStringLiteral("-c: esperado um número de 1 a %1: \"%2\"")
                                      .arg(MaxEchoes)
                                      .arg(parser.value(countOption())));
    }

    // JSON mode makes the view quiet, so the transcript appears only inside the final JSON object.
    ConsolePingView view(positional.constFirst(), jsonOutput());
    const PingOutcome outcome = RunPing(view, PingServices::system(), count);
    // For a rejected address the view never started, so its transcript holds only the rejection
    // text. Blank-line breaks in it become spaces so it fits on a single error line.
    if (!outcome.addressAccepted) {
        QString problem = view.transcript();
        return fail(BadUsage, problem.replace(QLatin1String("\n\n"), QLatin1String(" ")));
    }
    // Ends the console output with a newline when the transcript did not.
    if (!view.transcript().endsWith(QLatin1Char('\n')) && !jsonOutput())
        Console::out(QStringLiteral("\n"));
    const int status = outcome.received > 0 ? Success : CheckFailed;
    // sent is derived as received plus lost, so 3 answered and 2 lost gives 5.
    if (jsonOutput())
        Console::json({{QStringLiteral("command"), name()},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("sent"), outcome.received + outcome.lost},
                       {QStringLiteral("received"), outcome.received},
                       {QStringLiteral("lost"), outcome.lost},
                       {QStringLiteral("transcript"), view.transcript()}});
    return status;
}

} // namespace vorlane::cli
