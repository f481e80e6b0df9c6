#pragma once

#include "ConfigFile.h"
#include "RecordFields.h"
#include "editor/SettingsReader.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace vorlane {

// The record that a write sends to a board, prepared as the window prepares it: the board's
// record (with a file laid over it as a template) goes into the settings controls exactly as
// a display puts it there, the given FIELD=VALUE settings change the controls, and the
// write's readings and checks read the controls back, in their order and with their
// messages.
struct WritePreparation
{
    // The current record of the write (the board's, with the file laid over it) and what
    // the controls hold, for the write command itself.
    BoardConfig current;
    FormValues values;
    // The record the write sends; it reads values into current.
    std::optional<BoardConfig> record;
    // When record is empty: the field and the window's message (or the problem with a
    // setting).
    FieldError error;
};

// The MAC text of another of the found boards that already reports the IP that a write
// gives the board; empty when the write keeps the board's own IP or no other board reports
// the new one.
std::optional<QString> addressTakenBy(const BoardConfig &sent, const BoardConfig &board,
                                      const QList<BoardConfig> &found);

WritePreparation prepareWrite(const BoardConfig &board, const ConfigFileContents *file,
                              bool ipFromFile, const QStringList &settings);

} // namespace vorlane
