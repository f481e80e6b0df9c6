/*
 * Starts the configuration window: the application gets its name and Qt's translation, a
 * RunOnlySettings object lives for the whole run, and the window loads with empty input, is shown,
 * and runs the event loop until it closes.
 */
#include "app/MainWindow.h"
#include "app/QtTranslation.h"
#include "app/RunOnlySettings.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlane Configuration Tool"));
    vorlane::installQtTranslation(app);
    const vorlane::RunOnlySettings settings;

    vorlane::MainWindow window;
    window.load({});
    // Centred on the screen when first shown.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return QApplication::exec();
}
