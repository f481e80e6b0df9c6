// Several firmware uploads at once on one thread, as a front end without windows runs them:
// timer pacing and a status run without a window, each board with its own session, link,
// services and status. Against the board simulator in the test lab.
#include "BoardSimProcess.h"
#include "FakeServices.h"
#include "LabGuard.h"
#include "firmware/FirmwareUpload.h"
#include "protocol/Messages.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace vorlane;
using namespace vorlane::test;

namespace {

// One board's upload with everything of its own.
struct BoardUpload
{
    explicit BoardUpload(const QString &board)
        : address(board)
    {
        services.nonBlocking = true;
        session.boardSelected = true;
        session.currentRecord.setAddress(BoardConfig::Field::IP, {10, 77, 0, 0});
    }

    QString address;
    SessionState session;
    ConfigLink link{session};
    FakeServices services{100, 60000};
    UploadFirmware command{session, link, services.services()};
};

} // namespace

class TestFirmwareConcurrent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { VORLANE_REQUIRE_LAB(); }
    void boardsStreamAtOnce();
};

void TestFirmwareConcurrent::boardsStreamAtOnce()
{
    const QStringList boards = BoardSimProcess::labBoardIps();
    QCOMPARE(boards.size(), 4);
    BoardSimProcess sim;
    // The last board closes the stream early: its upload alone fails.
    QVERIFY2(
        sim.start({QStringLiteral("--lab-boards"), QStringLiteral("3"), QStringLiteral("--board"),
                   boards[3] + QStringLiteral(",fw-close-after=2000")}),
        qPrintable(sim.errorString()));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("fw.bin")));
    QByteArray content(4100, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 13 + 5);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();

    std::vector<std::unique_ptr<BoardUpload>> uploads;
    for (const QString &board : boards) {
        auto upload = std::make_unique<BoardUpload>(board);
        upload->services.fileAnswers.push_back(file.fileName());
        // Over the direct link to the address the board reported, as with many boards.
        upload->command.start({true, board, board, {}});
        QVERIFY(!upload->command.isFinished());
        uploads.push_back(std::move(upload));
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(uploads.begin(), uploads.end(),
                                         [](const auto &u) { return u->command.isFinished(); }),
                             60000);

    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    for (const auto &upload : uploads) {
        const bool cut = upload->address == boards[3];
        QCOMPARE(upload->command.result(),
                 cut ? UploadFirmware::Result::Failed : UploadFirmware::Result::Uploaded);
        // The request, then the sender's pauses: 300 ms after the prefix, 600 ms per chunk.
        QStringList events{QStringLiteral("echo:") + upload->address, QStringLiteral("file"),
                           QStringLiteral("pause:3000"), QStringLiteral("status"),
                           QStringLiteral("pause:300")};
        for (int chunk = 0; chunk < 5; ++chunk)
            events << QStringLiteral("pause:600");
        if (cut)
            QCOMPARE(upload->services.events.mid(0, 5), events.mid(0, 5));
        else
            QCOMPARE(upload->services.events, events);
        QCOMPARE(upload->session.operationState.value(), OperationState::Idle);
        QVERIFY(!upload->services.run().timedOut);
        const auto firs = sim.waitForLog(BoardSimProcess::match(
            QStringLiteral("recv"), QStringLiteral("FIRS"), upload->address));
        QVERIFY(firs);
        QCOMPARE(BoardSimProcess::bytes(*firs), firsRequest(upload->session.currentRecord));
        if (cut)
            continue;
        const auto end = sim.waitForLog(
            BoardSimProcess::match(QStringLiteral("fw-complete"), {}, upload->address));
        QVERIFY(end);
        QCOMPARE(end->value(QStringLiteral("sha256")).toString(), sha);
        // The prefix, then the chunks one by one, each sent after its own pause.
        QList<qint64> segments;
        for (const QJsonValue &v : end->value(QStringLiteral("segments")).toArray())
            segments.append(v.toInteger());
        QCOMPARE(segments, (QList<qint64>{4, 1024, 1024, 1024, 1024, 4}));
    }

    // The streams overlapped: every board had its prefix before any board had its whole file.
    const QList<SimLine> &lines = sim.lines();
    qsizetype lastPrefix = -1;
    qsizetype firstComplete = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString event = lines[i].value(QStringLiteral("event")).toString();
        if (event == QLatin1String("fw-prefix"))
            lastPrefix = i;
        else if (event == QLatin1String("fw-complete") && firstComplete == lines.size())
            firstComplete = i;
    }
    QVERIFY(lastPrefix >= 0);
    QVERIFY2(lastPrefix < firstComplete, "the uploads ran one after the other");
}

QTEST_GUILESS_MAIN(TestFirmwareConcurrent)
#include "tst_firmwareconcurrent.moc"
