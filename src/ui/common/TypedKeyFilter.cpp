#include "TypedKeyFilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace vorlane {

TypedKeyFilter::TypedKeyFilter(KeyFilterKind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{}

void TypedKeyFilter::filterCommitted(KeyFilterKind kind, QInputMethodEvent *event)
{
    // A dead key's or an input method's characters come as a commit, not as key presses.
    // The composition on show (preedit) is left alone; it is never the box's text.
    const QString kept = allowedCommitted(kind, event->commitString());
    if (kept != event->commitString())
        event->setCommitString(kept, event->replacementStart(), event->replacementLength());
}

void TypedKeyFilter::install(QObject *box, KeyFilterKind kind)
{
    box->installEventFilter(new TypedKeyFilter(kind, box));
}

bool TypedKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::InputMethod) {
        filterCommitted(m_kind, static_cast<QInputMethodEvent *>(event));
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false; // focus moves and deleting are not typed characters
    default:
        break;
    }
    // Clipboard and editing shortcuts carry a control character as their text on some
    // platforms; they are commands, not typed characters, and a paste is never filtered.
    for (const auto command : {QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Cut,
                               QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo}) {
        if (key->matches(command))
            return false;
    }
    const QString typed = key->text();
    if (typed.isEmpty())
        return false;
    return !acceptsTyped(m_kind, typed);
}

} // namespace vorlane
