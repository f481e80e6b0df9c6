/*
 * Drives one run of the ping window: checks the typed address, then sends echoes through the given
 * services one by one, appends a line per echo to a transcript that is written whole into the view
 * after each step, and lets window events run between echoes so that a closed window ends the run.
 */
#include "PingRun.h"

#include "net/DottedAddress.h"

#include <QThread>
#include <optional>

namespace vorlane {
namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The problem text of an address that is not four parts of 0 to 255; nothing when it is.
std::optional<QString> addressProblem(const QString &address)
{
    // "1.2.3" fails the part count and gets the first text; "1.2.x.3" fails a part and gets the
    // second, slightly different one.
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return QStringLiteral("Por favor digite um endereço IP correto. ");
    for (const QString &part : parts) {
        if (!ReadAddressPart(part))
            return QStringLiteral("Por favor digite um endereço de IP correto. ");
    }
    return std::nullopt;
}

QString replyLine(const QString &address, const EchoReply &reply)
{
    // A reply faster than the clock's resolution reads 0 ms; it is shown as 1.
    const std::uint32_t time = reply.roundTripMs == 0 ? 1 : reply.roundTripMs;
    return QStringLiteral("Resposta de ") + address + QStringLiteral(" : bytes=32 time<= ") +
           QString::number(time) + QStringLiteral("ms TTL=") + QString::number(reply.ttl);
}

} // namespace

PingServices PingServices::system()
{
    return {
        &SendEcho,
        [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); },
    };
}

PingOutcome RunPing(PingView &view, const PingServices &services, int echoCount)
{
    PingOutcome outcome;
    view.setTranscript(QString());
    const QString address = view.addressText().trimmed();
    if (address.isEmpty()) {
        view.setTranscript(QStringLiteral("Por favor digite um endereço IP."));
        view.focusAddress(false);
        return outcome;
    }
    if (const std::optional<QString> problem = addressProblem(address)) {
        view.setTranscript(*problem + LineBreak + LineBreak + QStringLiteral("ex: 192.168.11.3"));
        view.focusAddress(true);
        return outcome;
    }
    outcome.addressAccepted = true;

    view.setInputEnabled(false);
    QString transcript = QStringLiteral("Pingando ") + address +
                         QStringLiteral(" com 32 bytes de dados: ") + LineBreak + LineBreak;
    view.setTranscript(transcript);
    // This first call lets the header show before the first pause; if the window is already gone
    // no echo goes out, though the address still counts as accepted.
    const bool windowOpen = view.letEventsRun();

    if (windowOpen) {
        int &received = outcome.received;
        int &lost = outcome.lost;
        EchoReply reply;
        int echo = 0;
        for (; echo < echoCount; ++echo) {
            // Checked before each pause, so closing the window stops the run within one echo; echo
            // then stays below echoCount and the summary is left out.
            if (!view.letEventsRun())
                break;
            services.pause(PingPauseMs);
            const std::int32_t status = services.sendEcho(address, reply);
            if (status == EchoStatusSuccess) {
                transcript += replyLine(address, reply);
                ++received;
            } else {
                transcript += EchoStatusText(status);
                ++lost;
            }
            transcript += LineBreak;
            view.setTranscript(transcript);
        }
        // Only a full run gets the summary, such as "Pacotes: Enviados = 5, Recebidos = 4,
        // Perdidos = 1"; an echoCount of 0 still writes it, all zeros.
        if (echo == echoCount) {
            transcript += LineBreak + QStringLiteral("Pacotes: Enviados = ") +
                          QString::number(echoCount) + QStringLiteral(", Recebidos = ") +
                          QString::number(received) + QStringLiteral(", Perdidos = ") +
                          QString::number(lost);
            view.setTranscript(transcript);
        }
    }

    view.setInputEnabled(true);
    return outcome;
}

} // namespace vorlane
