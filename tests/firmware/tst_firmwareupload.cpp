// The firmware command end to end in the test lab: echo (injected), checks, file choice
// (injected), FIRS by broadcast or direct link, and the stream over real TCP to the board
// simulator, with the status window driven to its end.
#include "LabGuard.h"
#include "UploadFixture.h"
#include "firmware/FirmwareChecks.h"
#include "ping/IcmpEcho.h"
#include "protocol/Messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace vorlane;
using namespace vorlane::test;

namespace {

// The texts the status window shows. A good run shows Processing, Waiting and Complete in that
// order; a failed run ends on Failed.
const QString Processing = QStringLiteral("Processando ...");
const QString Waiting = QStringLiteral("Aguardando ...");
const QString Complete = QStringLiteral("Carregamento de firmware completo");
const QString Failed = QStringLiteral("Falha ao carregar firmware");

// Matches the simulator's log line that ends one board's firmware stream; its fields (prefix,
// received, excess, complete, closed_by, total, sha256, segments) are what the tests check.
SimPredicate fwEnd(const QString &board)
{
    return BoardSimProcess::match(QStringLiteral("fw-end"), {}, board);
}

} // namespace

class TestFirmwareUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void streamsWholeFile_data();
    void streamsWholeFile();
    void refusedPortFails();
    void boardClosingBeforeTheLastChunkFails_data();
    void boardClosingBeforeTheLastChunkFails();
    void closeUnderTheRunningSenderStopsIt();
    void boardThatNeverClosesCompletesAfterWait();
    void directLinkCarriesRequestAndStream();
    void directLinkChecksTxtIP();
    void directWaitGivesUp();
    void checksBeforeTheFile_data();
    void checksBeforeTheFile();
    void missingFilesThenCancel();
    void fileTooLargeIsRefused();

private:
    // value() gives an empty string past the end, so asking for a board beyond those started
    // yields a blank address rather than a crash.
    QString board(int i) const { return m_boards.value(i); }
    QStringList m_boards;
};

void TestFirmwareUpload::initTestCase()
{
    VORLANE_REQUIRE_LAB();
    m_boards = BoardSimProcess::labBoardIps();
    // Tests use board(0) and some also board(1), so at least two lab addresses are needed.
    QVERIFY2(m_boards.size() >= 2, "run with lab-run --boards 2");
}

void TestFirmwareUpload::streamsWholeFile_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<qint64>>("segments");
    QTest::addColumn<QList<qint64>>("bar");
    QTest::addColumn<QString>("closedBy");

    // prefix is the size as eight hex digits (2500 = 0x9c4). segments are the reads the board saw:
    // the 4-byte prefix, then 1024-byte chunks with the remainder last (2500 = 1024 + 1024 + 452).
    // bar holds the sender's progress value after each chunk, ending at the size.
    QTest::newRow("2500") << qint64(2500) << ""
                          << "000009c4" << QList<qint64>{4, 1024, 1024, 452}
                          << QList<qint64>{1024, 2048, 2500} << "board";
    QTest::newRow("2048") << qint64(2048) << ""
                          << "00000800" << QList<qint64>{4, 1024, 1024} << QList<qint64>{1024, 2048}
                          << "board";
    // An empty file still sends its 4-byte prefix, and the bar never moves.
    QTest::newRow("empty") << qint64(0) << ""
                           << "00000000" << QList<qint64>{4} << QList<qint64>{} << "board";
    // An error after the whole file was handed over does not fail the upload.
    QTest::newRow("reset after the whole file")
        << qint64(1500) << ",fw-reset-after=1504"
        << "000005dc" << QList<qint64>{4, 1024, 476} << QList<qint64>{1024, 1500} << "board-reset";
}

void TestFirmwareUpload::streamsWholeFile()
{
    QFETCH(qint64, size);
    QFETCH(QString, fault);
    QFETCH(QString, prefix);
    QFETCH(QList<qint64>, segments);
    QFETCH(QList<qint64>, bar);
    QFETCH(QString, closedBy);

    BoardSimProcess sim;
    // fault is appended to the board's address as extra simulator options; it is empty for the
    // plain rows.
    QVERIFY2(sim.start({QStringLiteral("--board"), board(0) + fault}),
             qPrintable(sim.errorString()));
    UploadFixture f;
    QVERIFY(f.link.bindUdp());
    const QString path = f.makeFile(size);
    f.services.fileAnswers.push_back(path);

    // Blanks around the address count for the echo only.
    f.upload(f.controls(QStringLiteral(" ") + board(0) + QStringLiteral(" ")));

    // The echo goes to the trimmed address.
    QCOMPARE(f.services.echoTargets, QStringList{board(0)});
    QCOMPARE(f.services.infos, QStringList{});
    QCOMPARE(f.session.firmwareFilePath, path);
    QVERIFY(f.run().opened);
    QVERIFY(!f.run().timedOut);
    QCOMPARE(f.run().texts, (QStringList{Processing, Waiting, Complete}));
    QCOMPARE(f.run().senderBarMaximum, size);
    QCOMPARE(f.run().senderBarValues, bar);
    QCOMPARE(f.session.operationState, OperationState::Idle);

    // Without a direct link, FIRS must arrive over UDP, and its bytes must equal what firsRequest
    // builds from the current record.
    const auto firs = sim.waitForLog(BoardSimProcess::match(
        QStringLiteral("recv"), QStringLiteral("FIRS"), board(0), QStringLiteral("udp")));
    QVERIFY(firs);
    QCOMPARE(BoardSimProcess::bytes(*firs), firsRequest(f.session.currentRecord));
    const auto end = sim.waitForLog(fwEnd(board(0)));
    QVERIFY(end);
    QCOMPARE(end->value(QStringLiteral("prefix")).toString(), prefix);
    QCOMPARE(end->value(QStringLiteral("received")).toInteger(), size);
    QCOMPARE(end->value(QStringLiteral("excess")).toInteger(), 0);
    QVERIFY(end->value(QStringLiteral("complete")).toBool());
    // The board closes the normal rows and the reset row ends with board-reset. The hash and
    // segments show every byte arrived in order and in chunk-sized pieces.
    QCOMPARE(end->value(QStringLiteral("closed_by")).toString(), closedBy);
    QCOMPARE(end->value(QStringLiteral("sha256")).toString(),
             QString::fromLatin1(
                 QCryptographicHash::hash(f.contents, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(UploadFixture::segments(*end), segments);
}

void TestFirmwareUpload::refusedPortFails()
{
    BoardSimProcess sim;
    // refuse-fw makes the board refuse the stream connection. The upload fails before any chunk,
    // so the bar stays empty and no box is shown.
    QVERIFY2(sim.start({QStringLiteral("--board"), board(0) + QStringLiteral(",refuse-fw")}),
             qPrintable(sim.errorString()));
    UploadFixture f;
    QVERIFY(f.link.bindUdp());
    f.services.fileAnswers.push_back(f.makeFile(2500));

    f.upload(f.controls(board(0)));

    QCOMPARE(f.run().texts, (QStringList{Processing, Failed}));
    QVERIFY(f.run().senderBarValues.isEmpty());
    QCOMPARE(f.services.infos, QStringList{});
    QCOMPARE(f.session.operationState, OperationState::Idle);
    // FIRS still reached the board, but no stream connection was ever accepted.
    QVERIFY(sim.waitForLog(BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIRS"))));
    QVERIFY(sim.linesWhere(BoardSimProcess::match(QStringLiteral("fw-accept"))).isEmpty());
}

void TestFirmwareUpload::boardClosingBeforeTheLastChunkFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<qint64>("bytesTaken");

    // 2500 bytes go out as the prefix (4) and chunks of 1024, 1024 and 452.
    QTest::newRow("within the prefix") << "fw-close-after=2" << qint64(2);
    // 1128 = 4 + 1024 + 100: the prefix and the first chunk get through, and the board stops 100
    // bytes into the second chunk.
    QTest::newRow("within the second chunk") << "fw-close-after=1128" << qint64(1128);
    QTest::newRow("reset within the second chunk") << "fw-reset-after=1128" << qint64(1128);
    // 2052 = 4 + 1024 + 1024: the board closes just as the last 452-byte chunk is due.
    QTest::newRow("right after the second chunk") << "fw-close-after=2052" << qint64(2052);
}

void TestFirmwareUpload::boardClosingBeforeTheLastChunkFails()
{
    QFETCH(QString, fault);
    QFETCH(qint64, bytesTaken);

    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--board"), board(0) + QStringLiteral(",") + fault}),
             qPrintable(sim.errorString()));
    UploadFixture f(800);
    QVERIFY(f.link.bindUdp());
    f.services.fileAnswers.push_back(f.makeFile(2500));

    f.upload(f.controls(board(0)));

    QVERIFY(!f.run().timedOut);
    // On failure the texts shown are printed, joined by '|'.
    QVERIFY2(!f.run().texts.contains(Complete), qPrintable(f.run().texts.join(u'|')));
    QCOMPARE(f.run().texts.last(), Failed);
    QCOMPARE(f.session.operationState, OperationState::Idle);
    const auto end = sim.waitForLog(fwEnd(board(0)));
    QVERIFY(end);
    QVERIFY(!end->value(QStringLiteral("complete")).toBool());
    // total is what the board took before it closed, prefix included, as set in each row.
    QCOMPARE(end->value(QStringLiteral("total")).toInteger(), bytesTaken);
    // The last chunk never went out.
    QVERIFY(!f.run().senderBarValues.contains(2500));
}

void TestFirmwareUpload::closeUnderTheRunningSenderStopsIt()
{
    BoardSimProcess sim;
    QVERIFY2(
        sim.start({QStringLiteral("--board"), board(0) + QStringLiteral(",fw-close-after=1128")}),
        qPrintable(sim.errorString()));
    // Press Close the moment the failure shows: inside the sender's own event processing.
    UploadFixture f;
    // Hooks the status window when it is shown. OK is pressed the moment finished turns true,
    // which runs Close from inside the sender's own processing.
    f.services.statusShown = [](OperationStatus &status) {
        QObject::connect(&status, &OperationStatus::finishedChanged, &status,
                         [&status](bool finished) {
                             if (finished)
                                 status.cmdOK_Click();
                         });
    };
    QVERIFY(f.link.bindUdp());
    // 20 chunks at 600 ms each would take about 12 s of pauses, so finishing under 5 s shows the
    // sender stopped.
    f.services.fileAnswers.push_back(f.makeFile(20 * 1024));

    QElapsedTimer clock;
    clock.start();
    f.upload(f.controls(board(0)));

    QVERIFY(f.run().opened);
    QCOMPARE(f.run().texts, (QStringList{Processing, Failed}));
    QCOMPARE(f.session.operationState, OperationState::Idle);
    // Stopped at once, long before the 20 chunks' pauses would have run out.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    const auto end = sim.waitForLog(fwEnd(board(0)));
    QVERIFY(end);
    // The board took exactly its 1128-byte limit and nothing after it.
    QCOMPARE(end->value(QStringLiteral("total")).toInteger(), 1128);
}

void TestFirmwareUpload::boardThatNeverClosesCompletesAfterWait()
{
    BoardSimProcess sim;
    // fw-hold keeps the board from closing. The tool waits and then closes the stream itself, and
    // the upload still counts as complete.
    QVERIFY2(sim.start({QStringLiteral("--board"), board(0) + QStringLiteral(",fw-hold")}),
             qPrintable(sim.errorString()));
    UploadFixture f;
    QVERIFY(f.link.bindUdp());
    f.services.fileAnswers.push_back(f.makeFile(1500));

    f.upload(f.controls(board(0)));

    QCOMPARE(f.run().texts, (QStringList{Processing, Waiting, Complete}));
    QCOMPARE(f.run().senderBarValues, (QList<qint64>{1024, 1500}));
    // The last chunk's bar step, its 600 ms pause, then 3000 ms of waiting for the board.
    const qint64 wait = f.run().textTimes.at(1) - f.run().senderBarTimes.last();
    // 600 + 3000 = 3600 ms are expected; the bounds leave a little slack below and room above for
    // a loaded machine.
    QVERIFY2(wait >= 3550 && wait < 4300, qPrintable(QString::number(wait)));
    // Complete must follow Waiting after a short gap within these bounds.
    const qint64 shown = f.run().textTimes.at(2) - f.run().textTimes.at(1);
    QVERIFY2(shown >= 95 && shown < 400, qPrintable(QString::number(shown)));
    const auto end = sim.waitForLog(fwEnd(board(0)));
    QVERIFY(end);
    QVERIFY(end->value(QStringLiteral("complete")).toBool());
    // "tool" here means the stream was closed from the uploading side after the wait.
    QCOMPARE(end->value(QStringLiteral("closed_by")).toString(), QStringLiteral("tool"));
}

void TestFirmwareUpload::directLinkCarriesRequestAndStream()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--lab-boards"), QStringLiteral("2")}),
             qPrintable(sim.errorString()));
    UploadFixture f;
    QVERIFY(f.link.bindUdp());
    f.services.fileAnswers.push_back(f.makeFile(1100));

    // The echo and the stream go to the direct address; txtIP only has to be well formed.
    QElapsedTimer clock;
    clock.start();
    f.upload(f.controls(board(1), true, board(0)));

    // The echo goes to the direct address, board(0), and not to txtIP.
    QCOMPARE(f.services.echoTargets, QStringList{board(0)});
    QCOMPARE(f.services.infos, QStringList{});
    QCOMPARE(f.run().texts, (QStringList{Processing, Waiting, Complete}));
    QCOMPARE(f.session.firmwareTargetAddress, board(0));
    // The direct link is closed again once the upload has ended.
    QVERIFY(!f.link.isDirectOpen());
    const auto firs = sim.waitForLog(BoardSimProcess::match(
        QStringLiteral("recv"), QStringLiteral("FIRS"), board(0), QStringLiteral("tcp")));
    QVERIFY(firs);
    QCOMPARE(BoardSimProcess::bytes(*firs), firsRequest(f.session.currentRecord));
    // Over the direct link FIRS travels by TCP only, with none by UDP. board(1), named in txtIP,
    // never gets a stream.
    QVERIFY(sim.linesWhere(BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIRS"),
                                                  {}, QStringLiteral("udp")))
                .isEmpty());
    QVERIFY(sim.waitForLog(fwEnd(board(0))));
    QVERIFY(sim.linesWhere(fwEnd(board(1))).isEmpty());
    // The direct link's pause is 3000 ms before the window opens.
    QVERIFY(clock.elapsed() >= 3000);
}

void TestFirmwareUpload::directLinkChecksTxtIP()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")}),
             qPrintable(sim.errorString()));
    UploadFixture f;
    QVERIFY(f.link.bindUdp());
    f.services.fileAnswers.push_back(f.makeFile(100));
    const qsizetype before = sim.lines().size();

    // One address has three parts and one has a part above 255. Each passes the echo but fails the
    // format check, giving an invalid-address box and focus on txtIP without opening the file
    // dialog.
    for (const QString &txtIP : {QStringLiteral("10.77.0"), QStringLiteral("10.77.0.256")}) {
        f.upload(f.controls(txtIP, true, board(0)));
    }

    QCOMPARE(f.services.echoTargets, (QStringList{board(0), board(0)}));
    QCOMPARE(f.services.infos,
             (QStringList{FirmwareText::invalidAddress(), FirmwareText::invalidAddress()}));
    QCOMPARE(f.services.focusRequests,
             (QStringList{QStringLiteral("txtIP"), QStringLiteral("txtIP")}));
    QCOMPARE(f.services.dialogOpens, 0);
    QVERIFY(!f.run().opened);
    QCOMPARE(f.session.operationState, OperationState::Idle);
    QTest::qWait(300);
    // After a short wait the simulator has logged nothing new, so no packet went out for either
    // failed check.
    QCOMPARE(sim.lines().size(), before);
}

void TestFirmwareUpload::directWaitGivesUp()
{
    // The second lab address is not started as a board: nothing listens on its port 1461.
    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--board"), board(0)}), qPrintable(sim.errorString()));
    UploadFixture f;
    QVERIFY(f.link.bindUdp());
    f.services.fileAnswers.push_back(f.makeFile(100));

    QElapsedTimer clock;
    clock.start();
    f.upload(f.controls(board(0), true, board(1)));
    const qint64 elapsed = clock.elapsed();

    // The direct wait gives up after about 5 s; the bounds allow some slack on either side.
    QVERIFY2(elapsed >= 4950 && elapsed < 7000, qPrintable(QString::number(elapsed)));
    QCOMPARE(f.services.infos, QStringList{FirmwareText::directRequestRefused(board(1))});
    // The refusal text names port 1461, where nothing listens.
    QVERIFY(f.services.infos.constFirst().contains(QStringLiteral("1461")));
    QCOMPARE(f.session.operationState, OperationState::Idle);
    // The request never went through, so directRequestSent stays false.
    QVERIFY(!f.session.directRequestSent);
    QVERIFY(!f.run().opened);
    QVERIFY(!f.link.isDirectOpen());
    QVERIFY(sim.linesWhere(BoardSimProcess::match(QStringLiteral("fw-accept"))).isEmpty());
}

void TestFirmwareUpload::checksBeforeTheFile_data()
{
    QTest::addColumn<QString>("txtIP");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("echoStatus");
    QTest::addColumn<QStringList>("echoTargets");
    QTest::addColumn<QStringList>("infos");
    QTest::addColumn<int>("focusCalls");

    // Built with the same helpers the command uses, so the compare checks which message and
    // address are shown, not the wording.
    const QString unreachable =
        FirmwareText::unreachable(QStringLiteral("10.77.0.99"), EchoStatusText(EchoStatusTimedOut));
    // A blank target fails before any echo: no echo, one invalid-address box, and no focus
    // request.
    QTest::newRow("blank target") << "   " << true << 0 << QStringList{}
                                  << QStringList{FirmwareText::invalidAddress()} << 0;
    QTest::newRow("no echo reply")
        << "10.77.0.99" << true << int(EchoStatusTimedOut)
        << QStringList{QStringLiteral("10.77.0.99")} << QStringList{unreachable} << 0;
    // An unreachable address is reported even with no board selected, so the echo check comes
    // before the selection check.
    QTest::newRow("no echo reply, no board")
        << "10.77.0.99" << false << int(EchoStatusTimedOut)
        << QStringList{QStringLiteral("10.77.0.99")} << QStringList{unreachable} << 0;
    // With the echo fine but no board selected, the command stops with no box at all.
    QTest::newRow("no board selected")
        << "10.77.0.11" << false << 0 << QStringList{QStringLiteral("10.77.0.11")} << QStringList{}
        << 0;
    // A badly formed address passes the echo stub, then fails the format check and moves focus to
    // txtIP.
    QTest::newRow("txtIP of three parts")
        << "10.77.0" << true << 0 << QStringList{QStringLiteral("10.77.0")}
        << QStringList{FirmwareText::invalidAddress()} << 1;
}

void TestFirmwareUpload::checksBeforeTheFile()
{
    QFETCH(QString, txtIP);
    QFETCH(bool, selected);
    QFETCH(int, echoStatus);
    QFETCH(QStringList, echoTargets);
    QFETCH(QStringList, infos);
    QFETCH(int, focusCalls);

    UploadFixture f;
    f.session.boardSelected = selected;
    // Set beforehand so the test can show that the checks leave the operation state as it was.
    f.session.operationState = OperationState::WriteDone;
    f.services.echoStatus = echoStatus;
    f.services.fileAnswers.push_back(f.makeFile(100));

    f.upload(f.controls(txtIP));

    QCOMPARE(f.services.echoTargets, echoTargets);
    QCOMPARE(f.services.infos, infos);
    QCOMPARE(int(f.services.focusRequests.size()), focusCalls);
    QCOMPARE(f.services.dialogOpens, 0);
    QVERIFY(!f.run().opened);
    QCOMPARE(f.session.operationState, OperationState::WriteDone);
    // The file dialog never opened, so no path was stored.
    QVERIFY(f.session.firmwareFilePath.isEmpty());
}

void TestFirmwareUpload::missingFilesThenCancel()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")}),
             qPrintable(sim.errorString()));
    UploadFixture f;
    QVERIFY(f.link.bindUdp());
    const QString missing = f.dir.filePath(QStringLiteral("missing.bin"));
    const QString hidden = f.makeFile(100, QStringLiteral(".hidden.bin"));
    // The answers come in order: a missing path, a hidden file that does exist, then cancel. Both
    // files are reported as missing and the dialog reopens each time.
    f.services.fileAnswers = {missing, hidden, std::nullopt};
    f.session.operationState = OperationState::WriteDone;

    f.upload(f.controls(board(0)));

    QCOMPARE(f.services.dialogOpens, 3);
    QCOMPARE(f.services.infos,
             (QStringList{FirmwareText::missingFile(missing), FirmwareText::missingFile(hidden)}));
    // The last path chosen stays in the session even though the command was cancelled.
    QCOMPARE(f.session.firmwareFilePath, hidden);
    QCOMPARE(f.session.operationState, OperationState::WriteDone);
    QVERIFY(!f.run().opened);
    QTest::qWait(300);
    QVERIFY(sim.linesWhere(BoardSimProcess::match(QStringLiteral("recv"))).isEmpty());
}

void TestFirmwareUpload::fileTooLargeIsRefused()
{
    BoardSimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--lab-boards"), QStringLiteral("1")}),
             qPrintable(sim.errorString()));
    UploadFixture f;
    QVERIFY(f.link.bindUdp());
    // A sparse file one byte longer than the prefix can describe.
    QFile big(f.dir.filePath(QStringLiteral("big.bin")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // resize makes the file sparse, so no large amount of data is written.
    QVERIFY(big.resize(MaxFirmwareLength + 1));
    big.close();
    f.services.fileAnswers.push_back(big.fileName());
    f.session.operationState = OperationState::WriteDone;

    f.upload(f.controls(board(0)));

    // The file is refused after it is chosen and before any request. The state stays WriteDone and
    // the board logs nothing.
    QCOMPARE(f.services.infos, QStringList{FirmwareText::fileTooLarge(big.fileName())});
    QCOMPARE(f.session.operationState, OperationState::WriteDone);
    QVERIFY(!f.run().opened);
    QTest::qWait(300);
    QVERIFY(sim.linesWhere(BoardSimProcess::match(QStringLiteral("recv"))).isEmpty());
}

QTEST_MAIN(TestFirmwareUpload)
#include "tst_firmwareupload.moc"
