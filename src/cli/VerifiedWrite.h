#pragma once

#include "BoardLink.h"
#include "config/WritePreparation.h"
#include "editor/WriteSettings.h"
#include "status/Outcome.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vorlane::cli {

class CliJournal;

// A write for write and restore: the record, where it goes, and whether the board must
// then report it.
struct WriteRequest
{
    BoardConfig board; // as the search found it
    WritePreparation preparation;
    SearchOptions options;
    QString operation; // the journal's: write or restore
    // After the SETC, a search until the board reports the record sent.
    bool verify = false;
};

// What a write did.
struct WriteRun
{
    WriteSettings::Result result = WriteSettings::Result::Running;
    // The status's outcome text, or why the board was not verified.
    QString outcome;
    std::optional<Outcome> code; // the outcome it words
    QStringList messages; // what the command told the user
    // With verify: the board reported the record sent.
    bool verified = false;
};

// Runs the window's write command on the prepared record for the board, as its row's click
// takes it (SETT by broadcast through the board's adapter or over the direct link, its SETC
// awaited as "Gravar" awaits it); with verify, a fresh search, over the direct link at the
// address the board now has, until the board reports the record sent or the wait ends.
// Journaled around it all: the intent before the request, the outcome after, the intent
// dropped when nothing went out.
WriteRun runVerifiedWrite(BoardLink &link, const WriteRequest &request, CliJournal *journal,
                          const QString &command);

} // namespace vorlane::cli
