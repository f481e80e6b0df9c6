/*
 * Runs the command-line tool: names the application, installs Qt's own translation, and returns
 * runVorlane's result as the exit code.
 */
#include "VorlaneCli.h"
#include "app/QtTranslation.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorlane"));
    vorlane::installQtTranslation(app);
    return vorlane::cli::runVorlane(QCoreApplication::arguments());
}
