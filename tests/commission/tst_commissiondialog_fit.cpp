// The commissioning window on a 1024x768 screen: it opens inside the screen, "Fechar" and
// the "Estado" column in view. The offscreen platform plays that screen (its configfile).

#include "FakeServices.h"
#include "commission/CommissionDialog.h"
#include "commission/CommissionTable.h"
#include "protocol/ConfigLink.h"
#include "protocol/SessionState.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlane;
using namespace Qt::StringLiterals;

class TestCommissionDialogFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensInsideASmallScreen();
};

void TestCommissionDialogFit::opensInsideASmallScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(available.size(), QSize(1024, 768));
    QWidget owner;
    owner.setGeometry(40, 60, 900, 600);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    QList<ListedBoard> boards;
    for (std::uint8_t i = 0; i < 20; ++i) {
        BoardConfig record;
        record.setMac({0x02, 0x00, 0x0A, 0x4D, 0x00, i});
        boards << ListedBoard{record.macText(), record, BoardOrigin{}};
    }
    SessionState session;
    ConfigLink link(session); // never bound: nothing is sent
    test::FakeServices prompts;
    CommissionDialog dialog(link, boards, prompts, &owner);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const auto inside = [&](const QRect &rect) {
        return available.contains(rect) ? QString()
                                        : u"(%1,%2 %3x%4)"_s.arg(rect.x())
                                              .arg(rect.y())
                                              .arg(rect.width())
                                              .arg(rect.height());
    };
    QVERIFY2(inside(dialog.frameGeometry()).isEmpty(), qPrintable(inside(dialog.frameGeometry())));
    auto *close = dialog.findChild<QPushButton *>(u"buttonClose"_s);
    QVERIFY(close && close->isVisible());
    const QRect closeRect(close->mapToGlobal(QPoint()), close->size());
    QVERIFY2(inside(closeRect).isEmpty(), qPrintable(inside(closeRect)));
    // The columns share the table's width: the last, "Estado", is in view without scrolling.
    auto *view = dialog.findChild<QTableView *>(u"tableBoards"_s);
    QVERIFY(view);
    const QHeaderView *header = view->horizontalHeader();
    QCOMPARE(header->sectionViewportPosition(CommissionTable::State) +
                 header->sectionSize(CommissionTable::State),
             view->viewport()->width());
    QVERIFY(header->sectionSize(CommissionTable::State) >=
            view->fontMetrics().horizontalAdvance(u"Estado"_s));
}

int main(int argc, char *argv[])
{
    // A single 1024x768 screen.
#ifdef Q_OS_WIN
    // The platform's options are split at each colon, a drive's too: the screen's file goes
    // in the working folder, named relative to it.
    QTemporaryDir dir(u"screen-XXXXXX"_s);
    const QString config = QDir::current().relativeFilePath(dir.filePath(u"screen.json"_s));
#else
    QTemporaryDir dir;
    const QString config = dir.filePath(u"screen.json"_s);
#endif
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "xga", "x": 0, "y": 0, "width": 1024,
                      "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestCommissionDialogFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commissiondialog_fit.moc"
