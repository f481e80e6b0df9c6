// The vorlane binary speaks Qt's own messages (its command-line parser's) in Brazilian
// Portuguese, as the rest of its texts.

#include "VorlaneProcess.h"

#include <QLibraryInfo>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;
using vorlane::test::runVorlane;
using vorlane::test::VorlaneRun;

class TestVorlaneTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parserMessagesArePortuguese();
};

void TestVorlaneTranslation::parserMessagesArePortuguese()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QTranslator reference;
    QVERIFY2(reference.load(u"qtbase_pt_BR"_s, folder),
             qPrintable(u"qtbase_pt_BR.qm is missing from %1: install qt6-translations-l10n "
                        "(scripts/install-deps.sh)"_s.arg(folder)));
    const QString unknown = reference.translate("QCommandLineParser", "Unknown option '%1'.");
    QVERIFY(!unknown.isEmpty());
    QVERIFY(!unknown.startsWith(u"Unknown option"_s));

    const VorlaneRun run = runVorlane({u"search"_s, u"--colour"_s});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(unknown.arg(u"colour"_s)), qPrintable(run.describe()));
    QVERIFY(run.out.isEmpty());

    // The help still lists the options under the tool's own heading.
    const VorlaneRun help = runVorlane({u"search"_s, u"--help"_s});
    QCOMPARE(help.status, 0);
    QVERIFY2(help.out.contains(u"Opções:\n"_s) && help.out.contains(u"--wait <MS>"_s),
             qPrintable(help.describe()));
}

QTEST_GUILESS_MAIN(TestVorlaneTranslation)
#include "tst_vorlane_translation.moc"
