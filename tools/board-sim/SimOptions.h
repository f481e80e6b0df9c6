#pragma once

#include "BoardSetup.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vorlane::sim {

// What the command line asks for.
struct SimOptions
{
    QList<BoardSetup> boards;
    bool replyBroadcast = false;
    QString logPath;     // empty: standard output
    QString readyFile;   // empty: none
    QString firmwareDir; // empty: firmware is not kept
    bool quiet = false;
    bool quietOthers = false;
    bool help = false;
    bool insideLab = false;
    int labNet = 0; // --lab-net: the board namespace of that lab network, 0 for none
};

// Parses the arguments (without the program name). Returns the error text on failure.
std::optional<QString> parseOptions(const QStringList &arguments, SimOptions &options);

QString helpText();

} // namespace vorlane::sim
