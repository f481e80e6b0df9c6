#pragma once

#include "JournalRecorder.h"
#include "protocol/BoardConfig.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorlane {

// A write or an upload journaled around the command that sends it, the same for the window
// and the command line: the intent stored before the first request, then the outcome, or
// the intent dropped when the request never went out. A journal that is off or fails
// journals nothing and never stops the command; the recorder keeps its failure to be told.
class ChangeJournal
{
public:
    explicit ChangeJournal(JournalRecorder &recorder);

    // A write's intent (operation: write or restore) with the record it sends. reported: what
    // the board last reported, the record to go back to; none for a board the search has not
    // reported.
    static JournalEntry writeIntent(const QString &operation, const BoardConfig &sent,
                                    const std::optional<BoardConfig> &reported,
                                    const QString &adapter);
    // An upload's intent for board (its MAC), with the record it reported as above; the
    // firmware when the bytes are known before the request.
    static JournalEntry uploadIntent(const BoardConfig &board,
                                     const std::optional<BoardConfig> &reported,
                                     const QString &adapter,
                                     const std::optional<JournalFirmware> &firmware = {});

    bool enabled() const { return m_recorder.enabled(); }
    // Stores the intents in one transaction before the first request. False when the journal
    // is off or failed: their finishes are then skipped.
    bool begin(const QList<JournalEntry> &intents);
    // One intent: its id once stored.
    std::optional<QUuid> begin(const JournalEntry &intent);
    // After the command: the outcome when its request went out, else the intent dropped.
    void finish(const std::optional<QUuid> &entry, bool sent, const JournalOutcome &outcome);

private:
    JournalRecorder &m_recorder;
};

} // namespace vorlane
