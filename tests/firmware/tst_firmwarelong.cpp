// A firmware file of 70000 bytes end to end in the test lab: 69 chunks and their pauses,
// about 42 s. Kept apart so that it can run beside the other tests.
#include "LabGuard.h"
#include "UploadFixture.h"

#include <QTest>

using namespace vorlane;
using namespace vorlane::test;

class TestFirmwareLong : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seventyThousandBytes();
};

void TestFirmwareLong::seventyThousandBytes()
{
    VORLANE_REQUIRE_LAB();
    const QString board = BoardSimProcess::labBoardIps().value(0);
    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")}),
             qPrintable(sim.errorString()));
    UploadFixture f;
    QVERIFY(f.link.bindUdp());
    constexpr qint64 Size = 70000;
    f.services.fileAnswers.push_back(f.makeFile(Size));

    f.upload(f.controls(board));

    QVERIFY(!f.run().timedOut);
    QCOMPARE(f.run().texts.last(), QStringLiteral("Carregamento de firmware completo"));
    QCOMPARE(f.run().senderBarMaximum, Size);
    QList<qint64> bar;
    for (qint64 sent = 1024; sent < Size; sent += 1024)
        bar.append(sent);
    bar.append(Size);
    QCOMPARE(bar.size(), 69);
    QCOMPARE(f.run().senderBarValues, bar);

    const auto end = sim.waitForLog(BoardSimProcess::match(QStringLiteral("fw-end"), {}, board));
    QVERIFY(end);
    QCOMPARE(end->value(QStringLiteral("prefix")).toString(), QStringLiteral("00011170"));
    QCOMPARE(end->value(QStringLiteral("received")).toInteger(), Size);
    QCOMPARE(end->value(QStringLiteral("excess")).toInteger(), 0);
    QVERIFY(end->value(QStringLiteral("complete")).toBool());
    QCOMPARE(end->value(QStringLiteral("sha256")).toString(),
             QString::fromLatin1(
                 QCryptographicHash::hash(f.contents, QCryptographicHash::Sha256).toHex()));
    // The board reads each chunk in one piece unless it was held up for a whole pause, when
    // two may come together: every piece must still end on a chunk boundary.
    const QList<qint64> segments = UploadFixture::segments(*end);
    QVERIFY(!segments.isEmpty());
    QCOMPARE(segments.constFirst(), 4);
    qint64 offset = 0;
    for (qsizetype i = 1; i < segments.size(); ++i) {
        offset += segments[i];
        QVERIFY2(offset % 1024 == 0 || offset == Size, qPrintable(QString::number(offset)));
    }
    QCOMPARE(offset, Size);
    QVERIFY2(segments.size() >= 60, qPrintable(QString::number(segments.size())));
}

QTEST_MAIN(TestFirmwareLong)
#include "tst_firmwarelong.moc"
