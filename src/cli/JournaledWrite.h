#pragma once

#include "BoardLink.h"
#include "config/WritePreparation.h"
#include "editor/WriteSettings.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace vorlane::cli {

class CliJournal;

// What a prepared write did.
struct WriteRun
{
    WriteSettings::Result result = WriteSettings::Result::Running;
    QString outcome;             // the status's outcome text
    std::optional<Outcome> code; // the outcome it words
    QStringList messages;        // what the command told the user
    // The journal's entry, still unfinished when the request went out; the caller completes
    // it (a restore first verifies).
    std::optional<QUuid> entry;
};

// Runs the window's write command on a prepared record for the board that the search found,
// as its row's click takes it: its intent goes into the journal (operation: write or
// restore) before the request; an entry whose request never went out is discarded.
WriteRun runJournaledWrite(BoardLink &link, const BoardConfig &board,
                           const WritePreparation &preparation,
                           const std::optional<QString> &direct, CliJournal *journal,
                           const QString &command, const QString &operation);

} // namespace vorlane::cli
