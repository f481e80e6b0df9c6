// The engine's firmware stream on 127.0.0.1: the window's prefix, chunk sizes and pauses,
// and when a stream counts as whole.

#include "firmware/FirmwareSender.h"
#include "firmware/FirmwareStream.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vorlane;

class FirmwareStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stream_data()
    {
        QTest::addColumn<qint64>("closeAfter"); // bytes the board takes before it closes
        QTest::addColumn<bool>("done");
        QTest::newRow("whole file, board closes") << qint64(4 + 2500) << true;
        QTest::newRow("closed after the first chunk") << qint64(4 + 1024) << false;
    }

    void stream()
    {
        QFETCH(qint64, closeAfter);
        QFETCH(bool, done);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QElapsedTimer clock;
        QList<qint64> arrivals; // when each byte count was reached: prefix, then chunks
        qint64 received = 0;
        QTcpSocket *peer = nullptr;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            clock.start();
            connect(peer, &QTcpSocket::readyRead, this, [&] {
                received += peer->readAll().size();
                arrivals << clock.elapsed();
                if (received >= closeAfter)
                    peer->disconnectFromHost();
            });
        });

        FirmwareStream stream;
        QSignalSpy finished(&stream, &FirmwareStream::finished);
        QSignalSpy progress(&stream, &FirmwareStream::progress);
        stream.start(QStringLiteral("127.0.0.1"), QByteArray(2500, 'f'), server.serverPort());
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).value<FirmwareStream::Result>(),
                 done ? FirmwareStream::Result::Done : FirmwareStream::Result::Failed);
        QCOMPARE(received, closeAfter);
        // Prefix, then one arrival per chunk, paced as the window paces them (the reader may
        // see a send late, never early: a little slack for that).
        const qint64 slack = 50;
        QVERIFY2(arrivals.size() >= 2, "prefix and chunks arrived together");
        QVERIFY(arrivals[1] - arrivals[0] >= qint64(FirmwareSender::PrefixPauseMs) - slack);
        for (qsizetype i = 2; i < arrivals.size(); ++i)
            QVERIFY(arrivals[i] - arrivals[i - 1] >= qint64(FirmwareSender::ChunkPauseMs) - slack);
        if (done)
            QCOMPARE(progress.constLast().at(0).toLongLong(), qint64(2500));
    }
};

QTEST_GUILESS_MAIN(FirmwareStreamTest)
#include "tst_firmwarestream.moc"
