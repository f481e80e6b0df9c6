/*
 * Checks that ShowInfo opens a modal box with the given text, an information icon, a fixed title
 * and one button. A zero-delay timer queued before the blocking call fires inside the box's own
 * loop: it reads the box and clicks OK so ShowInfo can return. With no modal box up, it does
 * nothing and the comparisons fail.
 */
#include "common/InfoBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vorlane;

class InfoBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheInformationBox();
};

void InfoBoxTest::showsTheInformationBox()
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer::singleShot(0, qApp, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    const QString prompt = QStringLiteral("Endereço IP Inválido.");
    ShowInfo(prompt);
    QCOMPARE(title, QStringLiteral("Kalvor Zel Information"));
    QCOMPARE(text, prompt);
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(buttons, 1);
}

QTEST_MAIN(InfoBoxTest)
#include "tst_infobox.moc"
