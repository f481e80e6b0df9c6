#include "JournaledWrite.h"

#include "CliJournal.h"
#include "ConsoleServices.h"
#include "discovery/BoardListReport.h"
#include "editor/SettingsSource.h"
#include "status/EventWait.h"

namespace vorlane::cli {
namespace {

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

} // namespace

WriteRun runJournaledWrite(BoardLink &link, const BoardConfig &board,
                           const WritePreparation &preparation,
                           const std::optional<QString> &direct, CliJournal *journal,
                           const QString &command, const QString &operation)
{
    WriteRun run;
    if (journal && preparation.record) {
        JournalEntry entry = JournalEntry::create(operation);
        entry.setRecords(board, *preparation.record);
        entry.adapter = adapterText(link.discovery().origin(board.macText()));
        journal->begin(command, {entry});
        run.entry = entry.id;
    }
    // The window's write command runs on what the controls would hold, with the board taken
    // as its row's click takes it: a broadcast then leaves through the adapter it answered on.
    SessionState &session = link.session();
    link.discovery().TakeBoard(board.macText());
    session.currentRecord = preparation.current;
    PreparedSettings source(preparation.values, direct);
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
    if (run.entry && (run.result == WriteSettings::Result::NotSent ||
                      run.result == WriteSettings::Result::Stopped)) {
        journal->discard(command, *run.entry);
        run.entry.reset();
    }
    return run;
}

} // namespace vorlane::cli
