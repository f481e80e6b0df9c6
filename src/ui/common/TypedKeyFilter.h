#pragma once

#include "editor/KeyFilterKind.h"

#include <QObject>

class QInputMethodEvent;

namespace vorlane {

// Discards typed characters that a box's filter does not allow before they reach the box,
// also those composed with a dead key or committed by an input method. Keys that type
// nothing (arrows, Delete, Tab for focus moves) and the clipboard and editing shortcuts are
// not characters and pass; pasted text and text set by the code never come through here.
class TypedKeyFilter : public QObject
{
public:
    TypedKeyFilter(KeyFilterKind kind, QObject *parent);

    // Installs a filter of the given kind on box, owned by the box.
    static void install(QObject *box, KeyFilterKind kind);
    // Drops from event's commit string what the filter does not allow.
    static void filterCommitted(KeyFilterKind kind, QInputMethodEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyFilterKind m_kind;
};

} // namespace vorlane
