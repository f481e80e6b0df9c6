/*
 * Checks how firewallCommand picks the program that opens the firewall settings, and how
 * openFirewallSettings tells the user what to do when there is none. Each test passes a lookup
 * function in place of a search of installed programs: it maps a program name to a path, or to an
 * empty string when that name is not installed. Tests that hold only for the other system skip
 * themselves through WindowsBuild, so each build runs only its own half of the cases.
 */
#include "app/FirewallShortcut.h"

#include <QTest>

using namespace vorlane;

// Each system builds its own firewall command (FirewallCommand*.cpp).
#ifdef Q_OS_WIN
constexpr bool WindowsBuild = true;
#else
constexpr bool WindowsBuild = false;
#endif

class FirewallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picksTheFirstInstalledProgram_data();
    void picksTheFirstInstalledProgram();
    void withoutProgramTellsThePort();
    void windowsStartsTheControlPanelApplet();
};

// Each row gives the names the lookup reports as installed and the program path expected. The
// lookup only checks membership, so the order of the list has no effect, and the "both" row shows
// which name firewallCommand asks for first.
void FirewallTest::picksTheFirstInstalledProgram_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both") << QStringList{QStringLiteral("firewall-config"), QStringLiteral("gufw")}
                          << QStringLiteral("/usr/bin/firewall-config");
    QTest::newRow("gufw only") << QStringList{QStringLiteral("gufw")}
                               << QStringLiteral("/usr/bin/gufw");
    QTest::newRow("none") << QStringList{} << QString();
}

void FirewallTest::picksTheFirstInstalledProgram()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    if (WindowsBuild)
        QSKIP("Windows opens its control panel's applet, whatever is installed");
    // The lookup returns a path under /usr/bin for each installed name and an empty string
    // otherwise. The "none" row expects no command at all, not a command with an empty program.
    const auto command = firewallCommand([&](const QString &name) {
        return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    });
    if (expected.isEmpty()) {
        QVERIFY(!command.has_value());
        return;
    }
    QVERIFY(command.has_value());
    QCOMPARE(command->program, expected);
    // Started directly, never through a shell: no arguments to interpret.
    QVERIFY(command->arguments.isEmpty());
}

// Without a settings program the user opens the firewall by hand: the message says what to
// open. With one, nothing is said.
void FirewallTest::withoutProgramTellsThePort()
{
    if (WindowsBuild)
        QSKIP("Windows always has its control panel's applet, so there is nothing to tell");
    // The first call uses a lookup that finds nothing, so exactly one message is expected. The
    // second finds a program for every name, so no message may appear.
    QStringList told;
    openFirewallSettings([&](const QString &text) { told << text; },
                         [](const QString &) { return QString(); });
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(
                 QStringLiteral("Nenhum programa de configuração de firewall foi encontrado")),
             qPrintable(told.first()));
    QVERIFY2(told.first().contains(QStringLiteral("porta UDP 5001 deste computador")),
             qPrintable(told.first()));

    told.clear();
    openFirewallSettings([&](const QString &text) { told << text; },
                         [](const QString &) { return QStringLiteral("/bin/true"); });
    QVERIFY(told.isEmpty());
}

// Exactly the control panel's command line, comma and blanks included, whatever the PATH holds.
void FirewallTest::windowsStartsTheControlPanelApplet()
{
    if (!WindowsBuild)
        QSKIP("only the Windows build starts the control panel's applet");
    // Runs once with a lookup that finds nothing and once with one that finds a program, so the
    // Windows command is shown to ignore the lookup's result.
    for (const QString &found : {QString(), QStringLiteral("C:/bin/firewall-config.exe")}) {
        const auto command = firewallCommand([&](const QString &) { return found; });
        QVERIFY(command.has_value());
        // QProcess joins the program and its arguments with single blanks.
        QCOMPARE(QStringList(command->program) + command->arguments,
                 QStringList({QStringLiteral("rundll32.exe"), QStringLiteral("shell32.dll,"),
                              QStringLiteral("Control_RunDLL"), QStringLiteral("FireWall.cpl")}));
        // The joined form shows the comma stays on its own item, so the command line reads
        // "shell32.dll," followed by a single blank.
        QCOMPARE((QStringList(command->program) + command->arguments).join(QLatin1Char(' ')),
                 QStringLiteral("rundll32.exe shell32.dll, Control_RunDLL FireWall.cpl"));
    }
}

// No widget is made, so a non-GUI application is enough.
QTEST_GUILESS_MAIN(FirewallTest)
#include "tst_firewall.moc"
