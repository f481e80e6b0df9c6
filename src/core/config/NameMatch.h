#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vorlane {

// Names that people type (fields, list entries) compared as they mean them: without regard
// to case or accents, so that "speed", "Gw" and "Impar" name "Speed", "GW" and "Ímpar".

// The name lower-cased (case-folded) and without its accents.
QString foldedName(QStringView name);
bool sameFoldedName(QStringView a, QStringView b);

// Edits (insert, delete, replace, swap of two neighbours) that turn a into b.
qsizetype editDistance(QStringView a, QStringView b);

// Of names, the one that typed most likely misspells, compared folded: the nearest by edit
// distance among those close enough (a few edits for the length, or one name beginning with
// the other). Empty when none is.
std::optional<QString> nearestName(QStringView typed, const QStringList &names);

} // namespace vorlane
