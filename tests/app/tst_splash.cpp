/*
 * Checks the splash window and the version texts built from the build information. The version
 * line, the window caption and the platform text are compared with strings made here from the
 * build constants and the pointer size, and each splash label must show the matching build field
 * and lie within the frame's size. A screenshot proves that the splash draws its own raised border
 * of one to four pixels around a 492 by 283 white client area and leaves the frame's pixels as
 * they are. The remaining cases check how the splash closes: by its 3000 ms timer, on any key that
 * carries text, and on a click in the frame, while a lone modifier key keeps it open.
 */
#include "BuildInfo.h"
#include "app/SplashWindow.h"
#include "app/VersionText.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace vorlane;

class SplashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionTexts();
    void labelsShowTheBuildInformation();
    void dialogBorderAroundClientArea();
    void closesByItselfAfterThreeSeconds();
    void closesOnCharacterKeys_data();
    void closesOnCharacterKeys();
    void modifierAloneKeepsItOpen();
    void closesOnClickInTheFrame();
};

void SplashTest::versionTexts()
{
    // Major, minor and revision joined with dots, for example 2, 1 and 0 giving "2.1.0".
    const QString numbers = QStringLiteral("%1.%2.%3")
                                .arg(build::VersionMajor)
                                .arg(build::VersionMinor)
                                .arg(build::VersionRevision);
    QCOMPARE(mainWindowCaption(), QStringLiteral("Vorlane Configuration Tool ver ") + numbers);
    QCOMPARE(splashVersionLine(), QStringLiteral("Version ") + numbers);
    // The platform the program was built for, not a fixed "Windows 32 bits".
#ifdef Q_OS_WIN
    QCOMPARE(builtPlatformText(), QStringLiteral("Windows %1 bits").arg(QT_POINTER_SIZE * 8));
#else
    // The width comes from the pointer size: 8-byte pointers give "Linux 64 bits".
    QCOMPARE(builtPlatformText(), QStringLiteral("Linux %1 bits").arg(QT_POINTER_SIZE * 8));
#endif
}

void SplashTest::labelsShowTheBuildInformation()
{
    SplashWindow splash;
    auto text = [&](const char *name) {
        return splash.findChild<QLabel *>(QLatin1String(name))->text();
    };
    QCOMPARE(text("lblVersion"), splashVersionLine());
    QCOMPARE(text("lblCopyright"), QString::fromUtf8(build::LegalCopyright));
    QCOMPARE(text("lblCompany"), QString::fromUtf8(build::CompanyName));
    QCOMPARE(text("lblWarning"), QString::fromUtf8(build::LegalTrademarks));
    QCOMPARE(text("lblPlatform"), builtPlatformText());
    QCOMPARE(text("lblCompanyProduct"), QString::fromUtf8(build::ProductName));
    QCOMPARE(text("lblProductName"), QString::fromUtf8(build::AppTitle));
    QCOMPARE(splash.contentsRect().size(), QSize(492, 283));
    // Every label stays inside the white frame.
    const QRect frame(QPoint(0, 0), QSize(472, 270));
    // The frame's own size, 472 by 270, is taken at the origin in the labels' coordinates; a
    // failing label is reported by its object name.
    for (const QLabel *label : splash.findChildren<QLabel *>())
        QVERIFY2(frame.contains(label->geometry()), qPrintable(label->objectName()));
}

// The splash draws its own thin raised dialog border around the client area, so that it
// shows the same with or without a window manager; the client area keeps its size and
// content.
void SplashTest::dialogBorderAroundClientArea()
{
    SplashWindow splash;
    const QRect client = splash.contentsRect();
    QCOMPARE(client.size(), QSize(492, 283));
    // The border width is the client area's left offset, and the same border is expected on every
    // side: a border of 2 makes the splash 496 by 287.
    const int border = client.left();
    QVERIFY(border >= 1 && border <= 4);
    QCOMPARE(splash.size(), client.size() + QSize(2 * border, 2 * border));
    QCOMPARE(client.topLeft(), QPoint(border, border));

    // Converted to RGB32 so that pixels compare as plain QRgb values with no alpha.
    const QImage shot = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), splash.size());
    const QRgb white = qRgb(255, 255, 255);
    // The outer edge and the line round the client area are drawn all the way round, and
    // neither is the splash's white.
    const QRect outer = shot.rect();
    // The inner ring lies one pixel outside the client area on each side.
    const QRect inner = client.adjusted(-1, -1, 1, 1);
    // Every pixel on the four edges of both rings is checked, and a failure prints its x,y.
    for (const QRect &ring : {outer, inner}) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            for (const int y : {ring.top(), ring.bottom()})
                QVERIFY2(shot.pixel(x, y) != white,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
        for (int y = ring.top(); y <= ring.bottom(); ++y) {
            for (const int x : {ring.left(), ring.right()})
                QVERIFY2(shot.pixel(x, y) != white,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // Raised: the top and left edges are lighter than the bottom and right ones.
    const int midX = shot.width() / 2;
    const int midY = shot.height() / 2;
    for (int depth = 0; depth < border; ++depth) {
        // At each depth into the border the top edge matches the left and the bottom edge matches
        // the right, so a single light colour and a single dark colour run round the splash.
        QCOMPARE(shot.pixel(midX, depth), shot.pixel(depth, midY));
        QCOMPARE(shot.pixel(midX, shot.height() - 1 - depth),
                 shot.pixel(shot.width() - 1 - depth, midY));
    }
    QVERIFY(qGray(shot.pixel(midX, 0)) > qGray(shot.pixel(midX, shot.height() - 1)));
    // The client area is the splash's white with its frame in place, as before.
    QCOMPARE(shot.pixel(client.topLeft()), white);
    QCOMPARE(shot.pixel(client.bottomRight()), white);
    auto *frame = splash.findChild<QWidget *>(QStringLiteral("Frame1"));
    // The frame sits 10 pixels right of and 4 pixels below the client area's top-left corner.
    QCOMPARE(frame->geometry(), QRect(client.topLeft() + QPoint(10, 4), QSize(472, 270)));
    // The screenshot region must equal the frame's own grab, so nothing drawn around it covers the
    // frame.
    QCOMPARE(shot.copy(frame->geometry()),
             frame->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

void SplashTest::closesByItselfAfterThreeSeconds()
{
    QElapsedTimer clock;
    clock.start();
    SplashWindow splash;
    // exec() blocks until the splash closes; the bounds of 2900 and 6000 ms allow for timer slack
    // and a slow machine.
    QCOMPARE(splash.timer().interval(), 3000);
    splash.exec();
    QVERIFY(clock.elapsed() >= 2900);
    QVERIFY(clock.elapsed() < 6000);
}

void SplashTest::closesOnCharacterKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    // Each row pairs a key with the text its event carries, covering printable keys as well as
    // Escape and Backspace.
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a");
    QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ");
    QTest::newRow("enter") << int(Qt::Key_Return) << QStringLiteral("\r");
    QTest::newRow("escape") << int(Qt::Key_Escape) << QStringLiteral("\x1b");
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << QStringLiteral("\b");
}

void SplashTest::closesOnCharacterKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    SplashWindow splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers the key at once, so the visibility can be checked on the next line.
    QApplication::sendEvent(&splash, &press);
    QVERIFY(!splash.isVisible());
}

void SplashTest::modifierAloneKeepsItOpen()
{
    SplashWindow splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // Shift alone brings no text, and the splash stays visible.
    QTest::keyPress(&splash, Qt::Key_Shift);
    QVERIFY(splash.isVisible());
}

void SplashTest::closesOnClickInTheFrame()
{
    SplashWindow splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    auto *frame = splash.findChild<QWidget *>(QStringLiteral("Frame1"));
    QVERIFY(frame);
    // The point (460, 260) lies inside the 472 by 270 frame, near its bottom right corner.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(460, 260));
    QVERIFY(!splash.isVisible());
}

QTEST_MAIN(SplashTest)
#include "tst_splash.moc"
