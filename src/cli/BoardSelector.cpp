/*
 * Turns a command-line board name into either a normalised MAC or a dotted IPv4 text and matches
 * it against board records. findBoard then picks the one matching board, or explains why none was
 * picked.
 */
#include "BoardSelector.h"

#include "net/DottedAddress.h"

#include <QRegularExpression>

namespace vorlane::cli {

std::optional<BoardSelector> BoardSelector::parse(const QString &text)
{
    // Six hex pairs joined by ":" or "-". Separators may be mixed, as in 02:1A-0B:C4-00:FF.
    static const QRegularExpression mac(QStringLiteral("^[0-9A-Fa-f]{2}([:-][0-9A-Fa-f]{2}){5}$"));
    BoardSelector selector;
    if (mac.match(text).hasMatch()) {
        selector.m_isMac = true;
        // For example, "02-1a-0b-c4-00-ff" becomes "02:1A:0B:C4:00:FF", the text that matches()
        // compares with macText().
        selector.m_text = text.toUpper().replace(QLatin1Char('-'), QLatin1Char(':'));
        return selector;
    }
    if (const auto address = ParseDottedAddress(text)) {
        selector.m_text = DottedAddressText(*address);
        return selector;
    }
    return std::nullopt;
}

bool BoardSelector::matches(const BoardConfig &record) const
{
    if (m_isMac)
        return record.macText() == m_text;
    return record.addressText(BoardConfig::Field::IP) == m_text;
}

BoardLookup findBoard(const QList<BoardConfig> &boards, const BoardSelector &selector)
{
    // The first matching board is kept; the MACs of every match are counted and, when there are
    // two or more, listed in the problem text.
    BoardLookup lookup;
    QStringList macs;
    for (const BoardConfig &record : boards) {
        if (!selector.matches(record))
            continue;
        macs << record.macText();
        if (!lookup.board)
            lookup.board = record;
    }
    lookup.matches = macs.size();
    if (macs.isEmpty()) {
        lookup.problem = QStringLiteral("Nenhum Vorlane respondeu como %1.").arg(selector.text());
    } else if (macs.size() > 1) {
        // With several matches no board is returned, so a caller cannot act on an arbitrary one of
        // them.
        lookup.board.reset();
        lookup.problem = QStringLiteral("%1 Vorlanes informam o IP %2 (%3); indique o MAC.")
                             .arg(macs.size())
                             .arg(selector.text(), macs.join(QStringLiteral(", ")));
    }
    return lookup;
}

} // namespace vorlane::cli
