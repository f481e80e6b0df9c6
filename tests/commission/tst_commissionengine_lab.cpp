// The commissioning engine against simulated boards in a namespace of their own, all
// reporting one factory address: jobs come from a real search, targets move each board to
// a spare address of that namespace.

#include "BoardSimProcess.h"
#include "LabGuard.h"
#include "commission/CommissionEngine.h"
#include "protocol/ConfigLink.h"
#include "protocol/Messages.h"
#include "protocol/SessionState.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

using namespace vorlane;
using vorlane::test::BoardSimProcess;
using vorlane::test::SimLine;

namespace {

// Every board reports this address, which none of them answers on.
const QString FactoryIp = QStringLiteral("10.77.99.99");
// Boards on the first addresses of the namespace; the rest are the targets' addresses.
constexpr int Spare = 5;

QString boardIp(int i)
{
    return BoardSimProcess::netBoardIp(1, i);
}
QString targetIp(int i)
{
    return BoardSimProcess::netBoardIp(1, Spare + i);
}

Ipv4Bytes ipBytes(const QString &text)
{
    const quint32 v = QHostAddress(text).toIPv4Address();
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

struct Found
{
    BoardConfig record;
    ReplyOrigin origin;
};

class Observer : public CommissionObserver
{
public:
    void stepStarted(int job, CommissionStep step) override
    {
        if (onStep)
            onStep(job, step);
    }
    void stepProgress(int job, qint64 done, qint64) override
    {
        progress[job] = done;
        if (onProgress)
            onProgress(job, done);
    }
    void stepFinished(int, CommissionStep, const CommissionOutcome &) override {}
    void boardFinished(int job, const CommissionOutcome &outcome) override
    {
        finished[job] = outcome.text();
    }

    std::function<void(int, CommissionStep)> onStep;
    std::function<void(int, qint64)> onProgress;
    QHash<int, qint64> progress;
    QHash<int, QString> finished;
};

} // namespace

class CommissionEngineLabTest : public QObject
{
    Q_OBJECT

private:
    SessionState m_session;
    std::unique_ptr<ConfigLink> m_link;
    BoardSimProcess m_sim;
    QTemporaryFile m_firmware;

    // Boards 0..count-1 in the namespace, all reporting FactoryIp; extra: per-board options.
    bool startBoards(int count, const QHash<int, QString> &extra = {})
    {
        QStringList arguments{QStringLiteral("--defaults"), QStringLiteral("ip=") + FactoryIp};
        for (int i = 0; i < count; ++i)
            arguments << QStringLiteral("--board")
                      << boardIp(i) + (extra.contains(i) ? u',' + extra.value(i) : QString());
        m_sim.setNetwork(1);
        return m_sim.start(arguments);
    }

    // One search through the link, as a front end makes it: every board by MAC.
    QHash<QString, Found> search(int expected)
    {
        QHash<QString, Found> found;
        m_session.operationState = OperationState::Searching;
        const auto connection = connect(m_link.get(), &ConfigLink::searchReply, this,
                                        [&](const BoardConfig &record, const ReplyOrigin &origin) {
                                            found.insert(record.macText(), {record, origin});
                                        });
        m_link->broadcast(findRequest());
        if (QTest::qWaitFor([&] { return found.size() >= expected; }, 3000))
            QTest::qWait(200); // late and repeated replies
        disconnect(connection);
        m_session.operationState = OperationState::Idle;
        return found;
    }

    // A job per board: board i moves to targetIp(i) with port 5000 + i; firmware when given.
    QList<CommissionJob> jobs(int count, const QString &firmware = {}, const QString &version = {})
    {
        const QHash<QString, Found> found = search(count);
        QList<CommissionJob> list;
        for (int i = 0; i < count; ++i) {
            const Found f = found.value(BoardSimProcess::defaultMac(boardIp(i)));
            CommissionJob job;
            job.reported = f.record;
            job.origin = f.origin;
            BoardConfig target = f.record;
            target.setAddress(BoardConfig::Field::IP, ipBytes(targetIp(i)));
            target.setU16(BoardConfig::Field::Port, static_cast<std::uint16_t>(5000 + i));
            job.target = target;
            job.firmwarePath = firmware;
            job.firmwareVersion = version;
            list << job;
        }
        return list;
    }

    // Runs the engine over jobs until finished; the outcomes' texts.
    QStringList run(CommissionEngine &engine, const QList<CommissionJob> &list, int timeoutMs)
    {
        QSignalSpy finished(&engine, &CommissionEngine::finished);
        engine.start(list);
        if (!finished.wait(timeoutMs))
            return {QStringLiteral("(not finished)")};
        QStringList texts;
        for (int i = 0; i < list.size(); ++i)
            texts << (engine.outcome(i) ? engine.outcome(i)->text() : QStringLiteral("(none)"));
        return texts;
    }

    CommissionEngine::Settings fast(int rebootWaitSeconds = 10)
    {
        return {300, 3, 200, rebootWaitSeconds};
    }

    QList<SimLine> linesFrom(qsizetype from, const QString &event, const QString &tag = {})
    {
        QList<SimLine> out;
        const QList<SimLine> all = m_sim.lines();
        for (qsizetype i = from; i < all.size(); ++i) {
            if (BoardSimProcess::match(event, tag)(all[i]))
                out << all[i];
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        VORLANE_REQUIRE_LAB();
        VORLANE_REQUIRE_BOARD_NAMESPACES(
            "wine_tst_vorlane_commission_lab commissions such boards through vorlane.exe");
        QVERIFY(m_firmware.open());
        // Three chunks: two whole, one short.
        QByteArray bytes;
        for (int i = 0; i < 2500; ++i)
            bytes.append(static_cast<char>(i * 7));
        m_firmware.write(bytes);
        m_firmware.flush();
    }

    void init()
    {
        m_link = std::make_unique<ConfigLink>(m_session);
        QVERIFY(m_link->bindUdp());
    }

    void cleanup()
    {
        m_sim.stop();
        m_link.reset();
    }

    // Every board holds exactly its target, answers on its new address, and a board already
    // at its target gets nothing: also when the target differs in what the board keeps for
    // itself (its connection status, as a write prepares it, and its version).
    void writesEveryBoardAtOnce()
    {
        QVERIFY2(startBoards(4, {{3, QStringLiteral("connect=1")}}),
                 qPrintable(m_sim.errorString()));
        QList<CommissionJob> list = jobs(4);
        list[3].target = list[3].reported;
        list[3].target->setByte(BoardConfig::Field::Connect, 0);
        list[3].target->setByte(BoardConfig::Field::Version, 9);
        CommissionEngine engine(*m_link);
        engine.setSettings(fast());
        const qsizetype from = m_sim.lines().size();
        QCOMPARE(run(engine, list, 20000),
                 QStringList({QStringLiteral("Concluído"), QStringLiteral("Concluído"),
                              QStringLiteral("Concluído"), QStringLiteral("Sem alterações")}));
        QVERIFY(m_sim.waitForCount(BoardSimProcess::match(QStringLiteral("adopt")), 3));
        for (int i = 0; i < 3; ++i) {
            const auto adopted = m_sim.linesWhere([&](const SimLine &line) {
                return line.value(u"event").toString() == u"adopt" &&
                       BoardSimProcess::bytes(line) == list[i].target->toBytes();
            });
            QCOMPARE(adopted.size(), 1);
            QCOMPARE(engine.lastReported(i), *list[i].target);
            QVERIFY(m_sim.waitForLog([&](const SimLine &line) {
                return line.value(u"event").toString() == u"move" &&
                       line.value(u"to").toString() == targetIp(i) && !line.contains(u"error");
            }));
        }
        QCOMPARE(m_sim.linesWhere(BoardSimProcess::match(QStringLiteral("adopt"))).size(), 3);
        // FINDs are shared, not one per board or per reply: the board that stays put hears
        // them at least 15 ms apart (a board that starts waiting asks for one 20 ms later).
        // The last board may log the search after the others have answered it.
        const auto heardFind = [&](const SimLine &line) {
            return BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("FIND"))(line) &&
                   line.value(u"board").toString() == boardIp(3);
        };
        QVERIFY(m_sim.waitForCount(heardFind, 1, 5000, from));
        QList<qint64> heard;
        for (const SimLine &line :
             linesFrom(from, QStringLiteral("recv"), QStringLiteral("FIND"))) {
            if (line.value(u"board").toString() == boardIp(3))
                heard << line.value(u"t_us").toInteger();
        }
        QVERIFY(!heard.isEmpty());
        for (qsizetype i = 1; i < heard.size(); ++i)
            QVERIFY2(heard[i] - heard[i - 1] >= 15000, "two FINDs at once");
    }

    // A board whose SETTs are lost fails alone; the re-run sends its SETT and nothing else.
    void silentBoardSucceedsOnRerun()
    {
        QVERIFY2(startBoards(3, {{1, QStringLiteral("setc-skip=3")}}),
                 qPrintable(m_sim.errorString()));
        CommissionEngine engine(*m_link);
        engine.setSettings(fast());
        QCOMPARE(run(engine, jobs(3), 20000),
                 QStringList({QStringLiteral("Concluído"), QStringLiteral("Sem confirmação"),
                              QStringLiteral("Concluído")}));

        const qsizetype from = m_sim.lines().size();
        // The same targets against what the boards report now.
        const QList<CommissionJob> again = jobs(3);
        QCOMPARE(run(engine, again, 20000),
                 QStringList({QStringLiteral("Sem alterações"), QStringLiteral("Concluído"),
                              QStringLiteral("Sem alterações")}));
        QVERIFY(m_sim.waitForCount(
            BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("SETT")), 3, 5000, from));
        const QList<SimLine> setts =
            linesFrom(from, QStringLiteral("recv"), QStringLiteral("SETT"));
        // Each of the three boards heard one SETT, and it was the silent board's.
        QCOMPARE(setts.size(), 3);
        for (const SimLine &line : setts)
            QCOMPARE(BoardSimProcess::bytes(line), settRequest(*again[1].target));
    }

    // Firmware to each board's new address, then the wait for its reboot and its version.
    void firmwareAfterTheWrite()
    {
        QVERIFY2(startBoards(5, {{0, QStringLiteral("reboot=1,reboot-version=2.2")},
                                 {1, QStringLiteral("reboot=0.5,reboot-version=2.3")},
                                 {2, QStringLiteral("reboot=60")},
                                 {3, QStringLiteral("version=2.2")}}),
                 qPrintable(m_sim.errorString()));
        QList<CommissionJob> list = jobs(5, m_firmware.fileName(), QStringLiteral("2.2"));
        // Already at its target and its version; and one left on the factory address.
        list[3].target = list[3].reported;
        list[4].target = list[4].reported;
        Observer observer;
        CommissionEngine engine(*m_link);
        engine.setSettings(fast(4));
        engine.setObserver(&observer);
        QCOMPARE(run(engine, list, 60000),
                 QStringList({QStringLiteral("Concluído"),
                              QStringLiteral("Versão 2.3 após o firmware, esperada 2.2"),
                              QStringLiteral("Não voltou em 4 s após o firmware"),
                              QStringLiteral("Sem alterações"),
                              QStringLiteral("IP %1 informado por 5 Vorlanes").arg(FactoryIp)}));
        const QList<SimLine> complete = linesFrom(0, QStringLiteral("fw-complete"));
        QCOMPARE(complete.size(), 3);
        QFile file(m_firmware.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        QSet<QString> where;
        for (const SimLine &line : complete) {
            QCOMPARE(line.value(u"sha256").toString(), sha);
            QCOMPARE(line.value(u"segments").toArray().size() > 0, true);
            where.insert(line.value(u"board").toString());
        }
        QCOMPARE(where, QSet<QString>({targetIp(0), targetIp(1), targetIp(2)}));
        QCOMPARE(observer.progress.value(0), qint64(2500));
        QCOMPARE(observer.finished.size(), 5);
    }

    // Only a SETC reporting the record sent confirms a write: a stale one is not waited on,
    // the SETTs go on.
    void staleConfirmation_data()
    {
        QTest::addColumn<int>("stale");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("adopted");
        QTest::newRow("the first two SETCs stale") << 2 << QStringLiteral("Concluído") << 1;
        QTest::newRow("every SETC stale") << 3 << QStringLiteral("Sem confirmação") << 0;
    }

    void staleConfirmation()
    {
        QFETCH(int, stale);
        QFETCH(QString, outcome);
        QFETCH(int, adopted);
        QVERIFY2(startBoards(2, {{0, QStringLiteral("setc-stale=%1").arg(stale)}}),
                 qPrintable(m_sim.errorString()));
        const QList<CommissionJob> list = jobs(2);
        const qsizetype from = m_sim.lines().size();
        CommissionEngine engine(*m_link);
        engine.setSettings(fast(2));
        QCOMPARE(run(engine, list, 20000), QStringList({outcome, QStringLiteral("Concluído")}));
        const QString mine = QString::fromLatin1(settRequest(*list[0].target).toHex());
        const auto heard = [&](const SimLine &line) {
            return BoardSimProcess::match(QStringLiteral("recv"), QStringLiteral("SETT"),
                                          boardIp(0))(line) &&
                   line.value(u"hex").toString() == mine;
        };
        QVERIFY(m_sim.waitForCount(heard, 3, 5000, from));
        QCOMPARE(linesFrom(from, QStringLiteral("stale")).size(), stale);
        QCOMPARE(m_sim
                     .linesWhere([&](const SimLine &line) {
                         return line.value(u"event").toString() == u"adopt" &&
                                BoardSimProcess::bytes(line) == list[0].target->toBytes();
                     })
                     .size(),
                 adopted);
    }

    // A board that still answers with its old version after the stream, before it goes down,
    // is asked again until it reports the version expected or the wait ends.
    void versionAwaitedAfterTheStream()
    {
        QVERIFY2(startBoards(2, {{0, QStringLiteral("reboot-after=1,reboot=0.5,"
                                                    "reboot-version=2.2")},
                                 {1, QStringLiteral("reboot-after=1,reboot=60")}}),
                 qPrintable(m_sim.errorString()));
        const QList<CommissionJob> list = jobs(2, m_firmware.fileName(), QStringLiteral("2.2"));
        CommissionEngine engine(*m_link);
        engine.setSettings(fast(4));
        QCOMPARE(run(engine, list, 60000),
                 QStringList({QStringLiteral("Concluído"),
                              QStringLiteral("Versão 2.1 após o firmware, esperada 2.2")}));
        QCOMPARE(engine.lastReported(0).versionText(), QStringLiteral("2.2"));
        // Board 0 did answer with 2.1 after its stream: that answer did not end its wait.
        const auto streamed = m_sim.waitForLog(
            BoardSimProcess::match(QStringLiteral("fw-complete"), {}, targetIp(0)));
        QVERIFY(streamed);
        const qint64 after = streamed->value(u"t_us").toInteger();
        QVERIFY(!m_sim
                     .linesWhere([&](const SimLine &line) {
                         const QByteArray reply = BoardSimProcess::bytes(line);
                         return BoardSimProcess::match(QStringLiteral("send"),
                                                       QStringLiteral("IMIN"), targetIp(0))(line) &&
                                line.value(u"t_us").toInteger() > after &&
                                reply.at(TagSize + BoardConfig::Field::Version + 1) == 1;
                     })
                     .isEmpty());
    }

    // Every board gets the bytes the file held when the run began, even when the file is
    // replaced once the first stream has started.
    void firmwareReadOnce()
    {
        // Board 1 loses its first two SETTs: its stream starts two confirmation waits later.
        QVERIFY2(startBoards(2, {{1, QStringLiteral("setc-skip=2")}}),
                 qPrintable(m_sim.errorString()));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("fw.bin"));
        const QByteArray original(3000, '\x11');
        const auto writeFile = [](const QString &name, const QByteArray &bytes) {
            QFile file(name);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(writeFile(path, original));
        const QList<CommissionJob> list = jobs(2, path);
        Observer observer;
        bool replaced = false;
        observer.onProgress = [&](int job, qint64 done) {
            if (job != 0 || done == 0 || replaced)
                return;
            // Replaced, as a copy over it would: a new file under the same name.
            const QString next = folder.filePath(QStringLiteral("fw.new"));
            replaced = writeFile(next, QByteArray(2000, '\x22')) && QFile::remove(path) &&
                       QFile::rename(next, path);
        };
        CommissionEngine engine(*m_link);
        engine.setSettings(fast());
        engine.setObserver(&observer);
        QCOMPARE(run(engine, list, 30000), QStringList(2, QStringLiteral("Concluído")));
        QVERIFY(replaced);
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(original, QCryptographicHash::Sha256).toHex());
        const QList<SimLine> complete = linesFrom(0, QStringLiteral("fw-complete"));
        QCOMPARE(complete.size(), 2);
        for (const SimLine &line : complete)
            QCOMPARE(line.value(u"sha256").toString(), sha);
    }

    void stop_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("setts");
        // Stopped before the event loop ran: nothing starts, nothing goes out.
        QTest::newRow("before any board started")
            << true << QStringList(2, QStringLiteral("Parado")) << 0;
        // Stopped once the writes were confirmed: they are verified, no firmware starts.
        QTest::newRow("after the writes") << false << QStringList(2, QStringLiteral("Parado")) << 2;
    }

    void stop()
    {
        QFETCH(bool, atOnce);
        QFETCH(QStringList, expected);
        QFETCH(int, setts);
        QVERIFY2(startBoards(2), qPrintable(m_sim.errorString()));
        const QList<CommissionJob> list = jobs(2, m_firmware.fileName());
        const qsizetype from = m_sim.lines().size();
        Observer observer;
        CommissionEngine engine(*m_link);
        engine.setSettings(fast());
        engine.setObserver(&observer);
        int verifying = 0;
        observer.onStep = [&](int, CommissionStep step) {
            if (step == CommissionStep::Verify && ++verifying == 2)
                QTimer::singleShot(0, &engine, &CommissionEngine::stop);
        };
        QSignalSpy finished(&engine, &CommissionEngine::finished);
        engine.start(list);
        if (atOnce)
            engine.stop();
        QVERIFY(finished.wait(20000));
        QStringList texts;
        for (int i = 0; i < list.size(); ++i)
            texts << engine.outcome(i)->text();
        QCOMPARE(texts, expected);
        QTest::qWait(300);
        QCOMPARE(linesFrom(from, QStringLiteral("adopt")).size(), setts);
        QVERIFY(linesFrom(from, QStringLiteral("recv"), QStringLiteral("FIRS")).isEmpty());
        QVERIFY(linesFrom(from, QStringLiteral("fw-accept")).isEmpty());
    }

    // Boards found over the direct link (as a search of ranges finds them) are served over it
    // alone: lost SETTs are sent again, each board is verified at its new address, and the
    // reboot's wait and the version after it are asked by direct FINDs; no datagram reaches
    // any board.
    void overTheDirectLink()
    {
        QVERIFY2(startBoards(4, {{0, QStringLiteral("reboot=0.5,reboot-version=2.2")},
                                 {1, QStringLiteral("setc-skip=2,reboot=0.5,reboot-version=2.2")},
                                 {2, QStringLiteral("reboot=0.5,reboot-version=2.3")},
                                 {3, QStringLiteral("reboot=60")}}),
                 qPrintable(m_sim.errorString()));
        QList<CommissionJob> list = jobs(4, m_firmware.fileName(), QStringLiteral("2.2"));
        for (int i = 0; i < list.size(); ++i)
            list[i].origin = ReplyOrigin{true, 0, QHostAddress(boardIp(i)), true};
        const qsizetype from = m_sim.lines().size();
        CommissionEngine engine(*m_link);
        engine.setSettings(fast(3));
        QCOMPARE(run(engine, list, 60000),
                 QStringList({QStringLiteral("Concluído"), QStringLiteral("Concluído"),
                              QStringLiteral("Versão 2.3 após o firmware, esperada 2.2"),
                              QStringLiteral("Não voltou em 3 s após o firmware")}));
        const QList<SimLine> received = linesFrom(from, QStringLiteral("recv"));
        QVERIFY(std::all_of(received.begin(), received.end(), [](const SimLine &line) {
            return line.value(u"transport").toString() == u"tcp";
        }));
        const auto count = [&](const QString &tag, const QString &board) {
            return std::count_if(received.begin(), received.end(), [&](const SimLine &line) {
                return BoardSimProcess::match(QStringLiteral("recv"), tag, board)(line);
            });
        };
        QCOMPARE(count(QStringLiteral("SETT"), boardIp(0)), 1);
        QCOMPARE(count(QStringLiteral("SETT"), boardIp(1)), 3);
        for (int i = 0; i < list.size(); ++i) {
            QVERIFY(count(QStringLiteral("FIND"), targetIp(i)) >= 1);
            QCOMPARE(count(QStringLiteral("FIRS"), targetIp(i)), 1);
            QVERIFY(m_sim.waitForLog(
                BoardSimProcess::match(QStringLiteral("fw-complete"), {}, targetIp(i)), 1000,
                from));
        }
        QCOMPARE(engine.lastReported(1).versionText(), QStringLiteral("2.2"));
    }
};

QTEST_GUILESS_MAIN(CommissionEngineLabTest)
#include "tst_commissionengine_lab.moc"
