#include "VorlaneCli.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorlane"));
    return vorlane::cli::runVorlane(QCoreApplication::arguments());
}
