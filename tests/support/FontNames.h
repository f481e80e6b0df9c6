#pragma once

#include <QFont>

namespace vorlane::test {

// Under Wine the offscreen platform reads Liberation's fonts from one folder
// (tools/windows/wine-run.in) and has no font configuration to name a family it lacks: its
// default "Sans Serif", and Windows' families the window asks for, fall back to the
// folder's first family, Liberation Mono, whose wide captions push "Sair" off the toolbar.
// Linux's font configuration maps these names to proportional families; the Windows test
// programs map them to Liberation's (Arial's metrics and the like). A family the system
// has is found before its substitutes, so on Windows itself nothing changes.
inline void mapWindowsFontNames()
{
#ifdef Q_OS_WIN
    const QString sans = QStringLiteral("Liberation Sans");
    const QString serif = QStringLiteral("Liberation Serif");
    const QString mono = QStringLiteral("Liberation Mono");
    QFont::insertSubstitution(QStringLiteral("Sans Serif"), sans);
    QFont::insertSubstitution(QStringLiteral("Arial"), sans);
    QFont::insertSubstitution(QStringLiteral("Arial Black"), sans);
    QFont::insertSubstitution(QStringLiteral("Arial Narrow"),
                              QStringLiteral("Liberation Sans Narrow"));
    QFont::insertSubstitution(QStringLiteral("Serif"), serif);
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), serif);
    QFont::insertSubstitution(QStringLiteral("Monospace"), mono);
    QFont::insertSubstitution(QStringLiteral("Courier New"), mono);
#endif
}

} // namespace vorlane::test
