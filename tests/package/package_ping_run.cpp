// One run of the ping window against an address, its transcript on standard output. The
// package check copies it beside the unpacked tool and runs it as an unprivileged user, so
// that its echoes take the path of the installed tool: to the helper in ../libexec/vorlane.
//   package-ping-run ADDRESS
#include "ping/PingWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: package-ping-run ADDRESS\n", stderr);
        return 2;
    }
    vorlane::PingWindow window;
    window.show();
    window.findChild<QLineEdit *>(QStringLiteral("txtIpAddr"))
        ->setText(QString::fromLocal8Bit(argv[1]));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnPing")), Qt::LeftButton);
    std::fputs(qPrintable(window.transcript()), stdout);
    std::fputs("\n", stdout);
    return window.isRunning() ? 1 : 0;
}
