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
    void closesByItselfAfterThreeSeconds();
    void closesOnCharacterKeys_data();
    void closesOnCharacterKeys();
    void modifierAloneKeepsItOpen();
    void closesOnClickInTheFrame();
};

void SplashTest::versionTexts()
{
    const QString numbers = QStringLiteral("%1.%2.%3")
                                .arg(build::VersionMajor)
                                .arg(build::VersionMinor)
                                .arg(build::VersionRevision);
    QCOMPARE(mainWindowCaption(), QStringLiteral("Vorlane Configuration Tool ver ") + numbers);
    QCOMPARE(splashVersionLine(), QStringLiteral("Version ") + numbers);
    // The platform the program was built for, not a fixed "Windows 32 bits".
    QCOMPARE(builtPlatformText(), QStringLiteral("Linux %1 bits").arg(QT_POINTER_SIZE * 8));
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
    QCOMPARE(splash.size(), QSize(492, 283));
    // Every label stays inside the white frame.
    const QRect frame(QPoint(0, 0), QSize(472, 270));
    for (const QLabel *label : splash.findChildren<QLabel *>())
        QVERIFY2(frame.contains(label->geometry()), qPrintable(label->objectName()));
}

void SplashTest::closesByItselfAfterThreeSeconds()
{
    QElapsedTimer clock;
    clock.start();
    SplashWindow splash;
    QCOMPARE(splash.timer().interval(), 3000);
    splash.exec();
    QVERIFY(clock.elapsed() >= 2900);
    QVERIFY(clock.elapsed() < 6000);
}

void SplashTest::closesOnCharacterKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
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
    QApplication::sendEvent(&splash, &press);
    QVERIFY(!splash.isVisible());
}

void SplashTest::modifierAloneKeepsItOpen()
{
    SplashWindow splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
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
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(460, 260));
    QVERIFY(!splash.isVisible());
}

QTEST_MAIN(SplashTest)
#include "tst_splash.moc"
