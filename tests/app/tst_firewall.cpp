#include "app/FirewallShortcut.h"

#include <QTest>

using namespace vorlane;

class FirewallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picksTheFirstInstalledProgram_data();
    void picksTheFirstInstalledProgram();
};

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

QTEST_GUILESS_MAIN(FirewallTest)
#include "tst_firewall.moc"
