/*
 * Compares names people type without regard to case or accents, and picks the name a typed word
 * most likely misspells. foldedName decomposes a name, drops the non-spacing marks that
 * decomposition splits off, and case-folds the rest. sameFoldedName and nearestName compare only
 * these folded forms. editDistance counts insertions, deletions, replacements and swaps of
 * neighbours. nearestName uses it with an allowance that grows with the typed length, or accepts a
 * prefix of three or more characters.
 */
#include "NameMatch.h"

#include <algorithm>
#include <vector>

namespace vorlane {

QString foldedName(QStringView name)
{
    // Form D splits "Í" into "I" plus a combining accent, which the loop below drops because its
    // category is Mark_NonSpacing.
    const QString decomposed = name.toString().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

bool sameFoldedName(QStringView a, QStringView b)
{
    return foldedName(a) == foldedName(b);
}

qsizetype editDistance(QStringView a, QStringView b)
{
    // Optimal string alignment: three rows of the table are enough.
    const qsizetype n = b.size();
    // before holds row i-2, which only the neighbour-swap case reads; previous is row i-1 and
    // current is the row being filled.
    std::vector<qsizetype> before(static_cast<std::size_t>(n + 1));
    std::vector<qsizetype> previous(static_cast<std::size_t>(n + 1));
    std::vector<qsizetype> current(static_cast<std::size_t>(n + 1));
    for (qsizetype j = 0; j <= n; ++j)
        previous[static_cast<std::size_t>(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= n; ++j) {
            const auto at = [](std::vector<qsizetype> &row, qsizetype k) -> qsizetype & {
                return row[static_cast<std::size_t>(k)];
            };
            const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
            qsizetype best =
                std::min({at(previous, j) + 1, at(current, j - 1) + 1, at(previous, j - 1) + cost});
            // A swap of two neighbours costs one edit: "ab" against "ba" reaches before[0] + 1 = 1
            // here instead of 2 by replacements.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, at(before, j - 2) + 1);
            at(current, j) = best;
        }
        // Rotating the rows leaves the row just filled in previous and hands the oldest row to
        // current, to be overwritten on the next pass.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    // With an empty a the loop never runs and the result is n, the length of b.
    return previous[static_cast<std::size_t>(n)];
}

std::optional<QString> nearestName(QStringView typed, const QStringList &names)
{
    constexpr qsizetype MinPrefix = 3;
    const QString folded = foldedName(typed);
    // One edit per three folded characters, at least one: "speeed" (6) allows 2 and "spd" allows
    // 1.
    const qsizetype allowed = std::max<qsizetype>(1, folded.size() / 3);
    std::optional<QString> nearest;
    qsizetype nearestDistance = 0;
    for (const QString &name : names) {
        const QString candidate = foldedName(name);
        const qsizetype distance = editDistance(folded, candidate);
        // With at least three characters on both sides, "spe" still picks "Speed" whatever their
        // distance.
        const bool prefix = std::min(folded.size(), candidate.size()) >= MinPrefix &&
                            (folded.startsWith(candidate) || candidate.startsWith(folded));
        // Strict < keeps the earliest name in list order among equally near ones.
        if ((distance <= allowed || prefix) && (!nearest || distance < nearestDistance)) {
            nearest = name;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace vorlane
