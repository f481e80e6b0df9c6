#pragma once

#include "JournalEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace vorlane {

// Which entries a lookup wants: all of them, one board's, or those since a time.
struct JournalQuery
{
    QString boardMac; // empty: every board
    std::optional<QDateTime> since;
    std::optional<QUuid> id;
};

// How an entry ended.
struct JournalOutcome
{
    JournalOutcome() = default;
    JournalOutcome(QString text, bool isVerified = false,
                   std::optional<JournalFirmware> sentFile = std::nullopt,
                   std::optional<Outcome> outcomeCode = std::nullopt)
        : outcome(std::move(text))
        , verified(isVerified)
        , firmware(std::move(sentFile))
        , code(outcomeCode)
    {}

    // The outcome worded as every front end words it; text: its words when they name more
    // (the fields that a board does not report).
    static JournalOutcome of(Outcome outcomeCode, bool isVerified = false, const QString &text = {})
    {
        return {text.isEmpty() ? Outcomes::text(outcomeCode) : text, isVerified, std::nullopt,
                outcomeCode};
    }

    QString outcome; // the result text or the status text
    bool verified = false;
    // For an upload whose file was chosen after its intent was stored.
    std::optional<JournalFirmware> firmware;
    // The outcome that the text words, kept beside it so that nothing is decided by a text.
    std::optional<Outcome> code;
};

// The journal of changes sent to boards. Every call is one transaction: all of it is stored,
// or none of it and the call fails with errorText() saying why.
class Journal
{
public:
    virtual ~Journal() = default;

    // Stores the intents, unfinished, in one transaction.
    virtual bool recordIntents(const QList<JournalEntry> &entries) = 0;
    bool recordIntent(const JournalEntry &entry) { return recordIntents({entry}); }
    // Completes an unfinished entry with its outcome.
    virtual bool complete(const QUuid &id, const JournalOutcome &outcome) = 0;
    // Removes an intent whose request never went out (a check stopped the command).
    virtual bool discard(const QUuid &id) = 0;
    // The entries that the query asks for, newest first; nullopt on failure.
    virtual std::optional<QList<JournalEntry>> entries(const JournalQuery &query) = 0;

    // Where the journal is (a path or a server), for the user.
    virtual QString location() const = 0;
    // Why the last call failed.
    virtual QString errorText() const = 0;
};

} // namespace vorlane
