// Qt's own texts come in Brazilian Portuguese; the tool's texts, English ones included,
// stay as they are.

#include "app/QtTranslation.h"
#include "firmware/FirmwareFileDialog.h"
#include "protocol/SessionState.h"
#include "status/OperationStatus.h"
#include "status/StatusWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using namespace vorlane;

class TestQtTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void standardTextsAreTranslated();
    void toolTextsStay();

private:
    // What the translation file says for a text of Qt's, read without installing it.
    QString reference(const char *context, const char *text) const
    {
        // The reference translator is loaded but never installed, so the expected text comes
        // straight from Qt's file and not from the translators the application has installed.
        return m_reference.translate(context, text);
    }
    QTranslator m_reference;
};

void TestQtTranslation::initTestCase()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QVERIFY2(m_reference.load(QStringLiteral("qtbase_pt_BR"), folder),
             qPrintable(QStringLiteral("qtbase_pt_BR.qm is missing from %1: install "
                                       "qt6-translations-l10n (scripts/install-deps.sh)")
                            .arg(folder)));
    // Must succeed on the running application before any widget below is built.
    QVERIFY(installQtTranslation(*QCoreApplication::instance()));
}

void TestQtTranslation::standardTextsAreTranslated()
{
    const QString cancel = reference("QPlatformTheme", "Cancel");
    // A non-empty result that differs from the English source shows that the file really holds a
    // translation, so the comparison below cannot pass on untranslated text.
    QVERIFY(!cancel.isEmpty());
    QVERIFY(cancel != QLatin1String("Cancel"));
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("p"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    // Ampersands are removed from both sides because the mnemonic marker may sit in different
    // places.
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QString(cancel).remove(u'&'));

    // The context menu of a text box.
    const QString copy = reference("QLineEdit", "&Copy");
    QVERIFY(!copy.isEmpty());
    QVERIFY(copy != QLatin1String("&Copy"));
    QLineEdit edit;
    // createStandardContextMenu hands the menu to the caller, so the unique_ptr deletes it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text().section(u'\t', 0, 0);
    QVERIFY2(texts.contains(copy), qPrintable(texts.join(u'|')));
}

void TestQtTranslation::toolTextsStay()
{
    SessionState session;
    OperationStatus status(session);
    StatusWindow window(status);
    // The tool's own windows keep their English texts even with Qt's translation installed.
    QCOMPARE(window.windowTitle(), QStringLiteral("Status Window"));
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("cmdOK"))->text(),
             QStringLiteral("Close"));

    const std::unique_ptr<QFileDialog> OpenLog = makeFirmwareFileDialog(nullptr);
    QCOMPARE(OpenLog->windowTitle(), QStringLiteral("File Select"));
    // The firmware dialog's filters stay in English too, in their order.
    QCOMPARE(OpenLog->nameFilters(),
             (QStringList{QStringLiteral("Bin File (*.bin)"), QStringLiteral("All File (*.*)")}));
}

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
