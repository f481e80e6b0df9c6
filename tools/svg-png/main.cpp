// Renders SVG images as PNG or ICO, at the size each SVG names, with this machine's Qt (its
// SVG image plug-in): for a Qt without the SVG module.
//   vorlane-svg-png IN.svg OUT.png [IN.svg OUT.ico ...]
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    if (arguments.isEmpty() || arguments.size() % 2 != 0) {
        err << "usage: vorlane-svg-png IN.svg OUT.png [IN.svg OUT.ico ...]\n";
        return 2;
    }
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        QImageReader reader(arguments.at(i), "svg");
        const QImage image = reader.read();
        if (image.isNull()) {
            err << arguments.at(i) << ": " << reader.errorString() << '\n';
            return 1;
        }
        if (!image.save(arguments.at(i + 1))) {
            err << arguments.at(i + 1) << ": not written\n";
            return 1;
        }
    }
    return 0;
}
