#include "VerifiedWrite.h"

#include "CliJournal.h"
#include "ConsoleServices.h"
#include "commission/WriteVerification.h"
#include "discovery/BoardListReport.h"
#include "editor/SettingsSource.h"
#include "status/EventWait.h"

#include <QElapsedTimer>
#include <algorithm>

namespace vorlane::cli {
namespace {

// Between two FINDs of a verification over the direct link.
constexpr qint64 RetryPauseMs = 200;

// The controls as the preparation left them, and where the request goes.
class PreparedSettings : public SettingsSource
{
public:
    PreparedSettings(FormValues values, const std::optional<QString> &direct)
        : m_values(std::move(values))
        , m_route{direct.has_value(), direct.value_or(QString())}
    {}
    FormValues values() const override { return m_values; }
    RequestRoute route() const override { return m_route; }

private:
    FormValues m_values;
    RequestRoute m_route;
};

// The window's write command on what the controls would hold, with the board taken as its
// row's click takes it: a broadcast then leaves through the adapter it answered on.
// A board found by a range is reached over the direct link at the address it answered at,
// and nothing is broadcast for it.
std::optional<QHostAddress> rangeAddress(BoardLink &link, const WriteRequest &request)
{
    const BoardOrigin origin = link.discovery().origin(request.board.macText());
    return origin.range ? origin.directAddress() : std::nullopt;
}

void runWriteCommand(BoardLink &link, const WriteRequest &request, WriteRun &run)
{
    SessionState &session = link.session();
    const auto range = rangeAddress(link, request);
    link.discovery().TakeBoard(request.board.macText());
    session.currentRecord = request.preparation.current;
    PreparedSettings source(request.preparation.values,
                            range ? std::optional<QString>(range->toString())
                                  : request.options.direct);
    ConsoleServices services;
    WriteSettings write(session, source, link.link(), services.services());
    write.start();
    EventWait over;
    over.endWhen(&write, &WriteSettings::finished, [&write] { return write.isFinished(); });
    over.run();
    run.result = write.result();
    run.outcome = write.outcomeText();
    run.code = write.outcome();
    run.messages = services.messages();
}

// Searches until the board reports the record it was sent; over the direct link, at the
// address it now has.
void verify(BoardLink &link, const WriteRequest &request, WriteRun &run)
{
    WriteVerification verification(*request.preparation.record);
    const BoardConfig &sent = verification.sent();
    const auto verified = [&](const QList<BoardConfig> &boards) {
        for (const BoardConfig &record : boards) {
            if (record.mac() == sent.mac())
                return verification.verifies(record);
        }
        return false;
    };
    if (const auto range = rangeAddress(link, request)) {
        // One FIND a connection: asked again until the board reports the record or the wait
        // is over, as a board that takes a new IP may be away for a moment.
        const QString at = directAddressAfterWrite(request.board, sent, *range).toString();
        QElapsedTimer clock;
        clock.start();
        const auto left = [&] {
            return int(std::max<qint64>(request.options.waitMs - clock.elapsed(), 0));
        };
        do {
            QElapsedTimer round;
            round.start();
            if (verified(link.search(at, left(), verified).boards))
                break;
            // A link refused at once is asked again after a pause, not at once.
            EventWait pause;
            pause.run(std::min(int(std::max<qint64>(RetryPauseMs - round.elapsed(), 0)), left()));
        } while (left() > 0);
    } else {
        const std::optional<QString> at =
            request.options.direct
                ? std::optional<QString>(sent.addressText(BoardConfig::Field::IP))
                : std::nullopt;
        link.search(at, request.options.waitMs, verified);
    }
    run.verified = verification.answered() && verification.differing().isEmpty();
    if (!run.verified) {
        run.outcome = verification.failure().text();
        run.code = verification.failure().result();
    }
}

} // namespace

WriteRun runVerifiedWrite(BoardLink &link, const WriteRequest &request, CliJournal *journal,
                          const QString &command)
{
    WriteRun run;
    std::optional<QUuid> entry;
    if (journal && request.preparation.record) {
        const JournalEntry intent = ChangeJournal::writeIntent(
            request.operation, *request.preparation.record, request.board,
            adapterText(link.discovery().origin(request.board.macText())));
        if (journal->begin(command, {intent}))
            entry = intent.id;
    }
    runWriteCommand(link, request, run);
    if (request.verify && run.result == WriteSettings::Result::Confirmed)
        verify(link, request, run);
    const bool sent = run.result == WriteSettings::Result::Confirmed ||
                      run.result == WriteSettings::Result::Unconfirmed;
    if (journal)
        journal->finish(command, entry, sent, {run.outcome, run.verified, {}, run.code});
    return run;
}

} // namespace vorlane::cli
