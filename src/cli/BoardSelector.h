#pragma once

#include "protocol/BoardConfig.h"

#include <QList>
#include <QString>
#include <optional>

namespace vorlane::cli {

// A board named on the command line: its MAC text, or the IP that the board reports in
// its record.
class BoardSelector
{
public:
    // nullopt when the text is neither a MAC (02:1A:0B:C4:00:FF, either case, ":" or "-")
    // nor a dotted IPv4 address.
    static std::optional<BoardSelector> parse(const QString &text);

    bool isMac() const { return m_isMac; }
    // The normalised text: the MAC text, or the address without leading zeros.
    const QString &text() const { return m_text; }
    bool matches(const BoardConfig &record) const;

private:
    bool m_isMac = false;
    QString m_text;
};

struct BoardLookup
{
    std::optional<BoardConfig> board;
    // Set when the selector names no board, or an IP that more than one board reports.
    QString problem;
    // How many of the boards the selector names.
    qsizetype matches = 0;
};

// Finds the one board that the selector names among those that answered.
BoardLookup findBoard(const QList<BoardConfig> &boards, const BoardSelector &selector);

} // namespace vorlane::cli
